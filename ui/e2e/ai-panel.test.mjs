// The AI panel against stand-in Ollama and OpenAI-compatible servers, through the real companion
// service: the servers' model lists, the timed test chat, and each failure in words a user can act on.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, it } from 'node:test';
import { builtService, freePort, screenshotPath, startSession } from './velkora.mjs';

const MODELS = ['qwen3:8b', 'llama3.2:3b'];
const KEY = 'sk-stand-in-1234';

// One server speaking both APIs. `mode` decides how chats are answered: "ok", "bad-key", "no-model".
function startModelServer() {
  const state = { mode: 'ok', received: [] };
  const server = createServer((request, response) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      state.received.push({ path: request.url, auth: request.headers.authorization ?? '' });
      const send = (status, answer) => {
        response.writeHead(status, { 'content-type': 'application/json' });
        response.end(JSON.stringify(answer));
      };
      if (request.url === '/api/tags') return send(200, { models: MODELS.map((name) => ({ name, size: 1 })) });
      if (request.url === '/v1/models') {
        if (request.headers.authorization !== `Bearer ${KEY}`) return send(401, { error: { message: 'Incorrect API key' } });
        return send(200, { object: 'list', data: MODELS.map((id) => ({ id, object: 'model' })) });
      }
      if (state.mode === 'bad-key') return send(401, { error: { message: 'Incorrect API key provided' } });
      if (state.mode === 'no-model') return send(404, { error: 'model "nothing" not found, try pulling it first' });
      if (request.url === '/api/chat') return send(200, { message: { role: 'assistant', content: 'Hello from Ollama!' }, done: true });
      if (request.url === '/v1/chat/completions') {
        return send(200, { choices: [{ index: 0, message: { role: 'assistant', content: 'Hello from OpenAI!' } }] });
      }
      return send(404, { error: 'no such path' });
    });
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ state, address: `http://127.0.0.1:${server.address().port}`, close: () => server.close() })),
  );
}

describe('AI panel', () => {
  let session;
  let models;
  let page;
  before(async () => {
    models = await startModelServer();
    session = await startSession({ service: builtService(), language: 'en', env: { AI_PORT: String(await freePort()) } });
    page = await session.openPage('setting');
  });
  after(async () => {
    await session?.stop();
    models?.close();
  });

  const panel = () => page.locator('.panel-card:visible');
  const outcome = () => panel().locator('[data-testid=ai-check-outcome]');
  // The text box marked `testId`, whether the mark sits on the input or on its wrapper.
  const field = (testId) => panel().locator(`input[data-testid=${testId}], [data-testid=${testId}] input`).first();
  async function choosePlatform(name) {
    await panel().locator('[data-testid=ai-platform]').click();
    await page.locator('.ant-select-item-option', { hasText: name }).click();
  }
  async function run(button, expected) {
    await panel().locator(`[data-testid=${button}]`).click();
    await outcome().filter({ hasText: expected }).waitFor({ timeout: 20_000 });
    return outcome().innerText();
  }

  it('lists an Ollama server\'s models, tests a chat and names each failure', async () => {
    await choosePlatform('Ollama');
    await field('ai-base-url').fill(models.address);
    const listed = await run('ai-find-models', '2 models found');
    assert.match(listed, /qwen3:8b/);
    assert.match(listed, /llama3\.2:3b/);
    // The first model is taken when none was typed.
    assert.equal(await field('ai-model').inputValue(), 'llama3.2:3b');
    await page.screenshot({ path: screenshotPath('ai-panel-models') });

    const answered = await run('ai-test', 'Hello from Ollama!');
    assert.match(answered, /Answered in \d+(\.\d)? s/);
    await page.screenshot({ path: screenshotPath('ai-panel-test') });

    models.state.mode = 'no-model';
    await run('ai-test', 'The server has no such model');
    models.state.mode = 'ok';

    await field('ai-base-url').fill(`http://127.0.0.1:${await freePort()}`);
    await run('ai-test', 'Nothing answers at this address');
    await run('ai-find-models', 'Nothing answers at this address');
    await page.screenshot({ path: screenshotPath('ai-panel-unreachable') });
  });

  it('lists an OpenAI-compatible server\'s models with the key, and says when the key is refused', async () => {
    await choosePlatform('OpenAI');
    await field('ai-base-url').fill(`${models.address}/v1`);
    await field('ai-api-key').fill('sk-wrong');
    await run('ai-find-models', 'The API key was refused');

    await field('ai-api-key').fill(KEY);
    await run('ai-find-models', '2 models found');
    assert.ok(models.state.received.some((request) => request.path === '/v1/models' && request.auth === `Bearer ${KEY}`));

    await field('ai-model').fill('qwen3:8b');
    await run('ai-test', 'Hello from OpenAI!');
    models.state.mode = 'bad-key';
    await run('ai-test', 'The API key was refused');
    const shown = await outcome().innerText();
    assert.doesNotMatch(shown, new RegExp(KEY), 'the key is never shown');
  });

  it('the voice panel names the engine that will speak and its offline voices', async () => {
    await page.locator('.menu').getByText('Voice', { exact: true }).click();
    // With voice off or no synthesis chosen, it says that replies are not spoken.
    await panel().locator('[data-testid=voice-speaker]').getByText('Replies are not spoken: voice is off').waitFor();
    await panel().getByRole('switch').first().click();
    await panel().locator('[data-testid=voice-speaker]').getByText('Replies are not spoken: no synthesis engine is chosen').waitFor();
    await panel().locator('[data-testid=tts-engine]').click();
    await page.locator('.ant-select-item-option', { hasText: 'espeak-ng' }).click();
    await panel().locator('[data-testid=voice-speaker]').filter({ hasText: /offline voice espeak-ng|No speech synthesis/ }).waitFor({ timeout: 20_000 });
    await page.screenshot({ path: screenshotPath('voice-panel') });

    // The preview plays a clip the service made (espeak-ng and lame are installed with the app).
    await page.evaluate(() => {
      const play = HTMLMediaElement.prototype.play;
      window.played = [];
      HTMLMediaElement.prototype.play = function () {
        window.played.push(this.src.length);
        return play.call(this).catch(() => {});
      };
    });
    await panel().locator('[data-testid=voice-preview]').click();
    await page.waitForFunction(() => window.played.length === 1 && window.played[0] > 1000, null, { timeout: 20_000 });
  });
});
