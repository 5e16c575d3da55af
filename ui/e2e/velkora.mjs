// Runs the real executable with its web shell for browser tests: a private copy on a temporary
// data directory, its pages opened in Debian's Chromium through playwright-core.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';
import { cpSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const REPO = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const START_TIMEOUT_MS = 20_000;
const URL_LINE = /^Web shell: http:\/\/127\.0\.0\.1:(\d+)\/\?token=([0-9a-f]{64})$/m;

// The executable under test: VELKORA_EXE, else the release build.
export function executable() {
  return process.env.VELKORA_EXE ?? join(REPO, 'build', 'velkora');
}

export const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--enable-unsafe-swiftshader',
  '--use-angle=swiftshader',
  '--ignore-gpu-blocklist',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
  // Keeps the transparent character window transparent in screenshots.
  '--default-background-color=00000000',
  // Speech clips arrive without a click, as in the desktop web view.
  '--autoplay-policy=no-user-gesture-required',
];

// Debian's Chromium; never a browser a tool downloads by itself.
export function launchBrowser() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
}

// The companion service built beside the executable.
export function builtService() {
  return join(dirname(executable()), 'bin');
}

// A stand-in service that tests can drive (see fake-service/run_server.py).
export const FAKE_SERVICE = join(REPO, 'ui', 'e2e', 'fake-service');

// Starts the application. `service` is a directory copied as the bin/ beside the executable
// (builtService() or FAKE_SERVICE); without one every service command fails as when the service
// is stopped. `language` is the system's ("zh-CN" or "en", through LANG), `env` adds variables
// (e.g. AI_PORT).
export async function startVelkora({ service, language = 'zh-CN', env = {} } = {}) {
  const root = mkdtempSync(join(tmpdir(), 'velkora-e2e-'));
  const app = join(root, 'app');
  mkdirSync(app);
  mkdirSync(join(root, 'rt'), { mode: 0o700 });
  mkdirSync(join(root, 'data'));
  const exe = join(app, 'velkora');
  cpSync(executable(), exe);
  if (service) cpSync(service, join(app, 'bin'), { recursive: true });

  // XDG_CONFIG_HOME: an autostart entry written by a test stays in the test's directory.
  const childEnv = {
    ...process.env,
    XDG_RUNTIME_DIR: join(root, 'rt'),
    XDG_DATA_HOME: join(root, 'data'),
    XDG_CONFIG_HOME: join(root, 'config'),
    ...env,
  };
  delete childEnv.LC_ALL;
  delete childEnv.LC_MESSAGES;
  childEnv.LANG = language === 'zh-CN' ? 'zh_CN.UTF-8' : 'en_US.UTF-8';
  delete childEnv.DISPLAY;
  delete childEnv.WAYLAND_DISPLAY;
  const child = spawn(exe, ['--web'], { cwd: app, env: childEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  const output = { stdout: '', stderr: '' };
  child.stdout.setEncoding('utf8').on('data', (text) => (output.stdout += text));
  child.stderr.setEncoding('utf8').on('data', (text) => (output.stderr += text));

  const [, port, token] = await new Promise((resolveUrl, reject) => {
    const timer = setTimeout(() => reject(new Error(`no web shell address; output: ${JSON.stringify(output)}`)), START_TIMEOUT_MS);
    const look = () => {
      const match = URL_LINE.exec(output.stdout);
      if (match) {
        clearTimeout(timer);
        resolveUrl(match);
      }
    };
    child.stdout.on('data', look);
    child.on('exit', (code) => reject(new Error(`velkora exited with ${code}; output: ${JSON.stringify(output)}`)));
    look();
  });
  const base = `http://127.0.0.1:${port}`;

  return {
    root,
    base,
    token,
    output,
    // The address of window `label`'s page: `/label/index.html` plus `page` ("?view=…", "#/note?id=7").
    pageUrl(label, page = '') {
      const hashAt = page.indexOf('#');
      const query = hashAt < 0 ? page : page.slice(0, hashAt);
      const hash = hashAt < 0 ? '' : page.slice(hashAt);
      const separator = query.includes('?') ? '&' : '?';
      return `${base}/${label}/index.html${query}${separator}token=${token}${hash}`;
    },
    // The window list of the web shell, as {label: window}.
    async windows() {
      const answer = await fetch(`${base}/windows?token=${token}`);
      return Object.fromEntries((await answer.json()).map((window) => [window.label, window]));
    },
    async stop() {
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await new Promise((done) => {
          const timer = setTimeout(() => {
            child.kill('SIGKILL');
            done();
          }, 5000);
          child.on('exit', () => {
            clearTimeout(timer);
            done();
          });
        });
      }
      rmSync(root, { recursive: true, force: true });
    },
  };
}

// Runs native commands as window `label` would, from a page of its own in `context`.
export async function commandPage(context, velkora, label = 'main') {
  const page = await context.newPage();
  await page.goto(`${velkora.base}/?token=${velkora.token}`);
  const bridge = `ws://127.0.0.1:${new URL(velkora.base).port}/bridge?label=${encodeURIComponent(label)}`;
  return {
    // Resolves with the command's result; rejects with an Error whose message is its error text.
    async call(cmd, args = {}) {
      const answer = await page.evaluate(
        ({ url, message }) =>
          new Promise((done, fail) => {
            const socket = new WebSocket(url);
            socket.onopen = () => socket.send(JSON.stringify({ id: 1, ...message }));
            socket.onmessage = (event) => {
              const reply = JSON.parse(event.data);
              if (reply.id !== 1) return;
              socket.close();
              done(reply);
            };
            socket.onerror = () => fail(new Error('bridge failed'));
          }),
        { url: bridge, message: { cmd, args } },
      );
      if ('error' in answer) throw new Error(answer.error);
      return answer.ok;
    },
    close: () => page.close(),
  };
}

// A TCP port on 127.0.0.1 that nothing listens on right now.
// Runs native command `cmd` until the companion service answers it (the service takes a few
// seconds to start); its answer.
export async function serviceAnswer(control, cmd, args = {}, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await control.call(cmd, args);
    } catch (error) {
      if (Date.now() > deadline) throw new Error(`the service did not answer: ${error}`, { cause: error });
      await new Promise((resolve) => setTimeout(resolve, 200));
    }
  }
}

// Polls `read` every 100 ms until `done` accepts its value; returns that value.
export async function until(read, done) {
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

export function freePort() {
  return new Promise((resolve) => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Screenshots go here (ignored by git), to be looked at after a run.
export function screenshotPath(name) {
  const dir = join(REPO, 'ui', 'e2e-output');
  mkdirSync(dir, { recursive: true });
  return join(dir, `${name}.png`);
}

// One running application, a browser, and a page that runs commands as the character window:
// what every browser test starts from. `stop` ends all of it.
export async function startSession(options = {}) {
  const velkora = await startVelkora(options);
  let browser;
  try {
    browser = await launchBrowser();
    const context = await browser.newContext();
    const control = await commandPage(context, velkora);
    return {
      velkora,
      browser,
      context,
      control,
      // Opens window `label` (as the character window's menu would) and its page, at the
      // window's own size. `page` is the page address after index.html, by default the window's.
      async openPage(label, page) {
        const noteId = /^note-(\d+)$/.exec(label)?.[1];
        if (noteId) await control.call('open_note_window', { id: Number(noteId) });
        else if (label !== 'main') await control.call('open_window', { label });
        const window = (await velkora.windows())[label];
        if (!window) throw new Error(`no window ${label}`);
        const tab = await context.newPage();
        tab.on('pageerror', (error) => console.error(`[${label}] page error:`, error));
        await tab.setViewportSize({ width: window.width, height: window.height });
        await tab.goto(velkora.pageUrl(label, page ?? window.url.replace(/^\/[^/]+\/index\.html/, '')));
        return tab;
      },
      async stop() {
        await browser.close();
        await velkora.stop();
      },
    };
  } catch (error) {
    await browser?.close();
    await velkora.stop();
    throw error;
  }
}
