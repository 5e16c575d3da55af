// Front-end figures: the embedded size of the built front end, and how soon the character page
// and the settings page are up in headless Chromium against the web shell.
// Usage: node bench/page-load.mjs [loads per page, default 15]
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { gzipSync } from 'node:zlib';
import { executable, startSession } from '../e2e/velkora.mjs';

const LOADS = Number(process.argv[2] ?? 15);
const DIST = new URL('../dist/', import.meta.url).pathname;

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

// Each file gzipped at level 9, as the pack step embeds it; character models counted apart.
function embeddedSize() {
  const sizes = files(DIST).map((path) => {
    const data = readFileSync(path);
    return { path: relative(DIST, path), raw: data.length, gzip: gzipSync(data, { level: 9 }).length };
  });
  const sum = (list, key) => list.reduce((total, file) => total + file[key], 0);
  const app = sizes.filter((file) => !file.path.startsWith('models/'));
  const scripts = app.filter((file) => file.path.endsWith('.js')).sort((a, b) => b.gzip - a.gzip);
  return { app: { raw: sum(app, 'raw'), gzip: sum(app, 'gzip'), files: app.length }, models: sum(sizes, 'gzip') - sum(app, 'gzip'), scripts };
}

// Marks, in the page's own clock (from the start of navigation), when `selector` first exists
// and when the first contentful paint happened.
const WATCH = (selector) => {
  window.benchMarks = {};
  new MutationObserver(() => {
    if (!window.benchMarks.ready && document.querySelector(selector)) window.benchMarks.ready = performance.now();
  }).observe(document, { childList: true, subtree: true });
};

async function measure(session, label, selector) {
  await session.openPage(label); // opens the window once
  const window = (await session.velkora.windows())[label];
  const url = session.velkora.pageUrl(label, window.url.replace(/^\/[^/]+\/index\.html/, ''));
  const ready = [];
  const paint = [];
  const cpu = [];
  for (let load = 0; load < LOADS; load += 1) {
    const page = await session.context.newPage();
    await page.setViewportSize({ width: window.width, height: window.height });
    await page.addInitScript(WATCH, selector);
    // CPU time of the page's renderer process: what the load costs, whatever else runs here.
    const cdp = await session.context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const processTime = async () =>
      (await cdp.send('Performance.getMetrics')).metrics.find((metric) => metric.name === 'ProcessTime').value * 1000;
    const cpuBefore = await processTime();
    await page.goto(url);
    await page.waitForSelector(selector, { state: 'attached' });
    // Interactive: one more frame has run after the page's first inputs exist.
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))));
    const marks = await page.evaluate(() => ({
      ready: window.benchMarks.ready,
      fcp: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? null,
    }));
    cpu.push((await processTime()) - cpuBefore);
    ready.push(marks.ready);
    if (marks.fcp !== null) paint.push(marks.fcp);
    await page.close();
  }
  return { ready: stats(ready), paint: paint.length ? stats(paint) : null, cpu: stats(cpu) };
}

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return { median: at(0.5), p90: at(0.9), min: sorted[0] };
}

const kb = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const ms = (value) => `${value.toFixed(0)} ms`;

const size = embeddedSize();
console.log(`Executable: ${executable()}`);
console.log(`Front end without models: ${size.app.files} files, ${kb(size.app.raw)} raw, ${kb(size.app.gzip)} gzip (level 9, as embedded)`);
console.log(`Character models: ${kb(size.models)} gzip`);
console.log('Largest scripts (gzip):', size.scripts.slice(0, 5).map((file) => `${file.path} ${kb(file.gzip)}`).join(', '));

const session = await startSession();
try {
  for (const [name, label, selector] of [
    ['character page (layer mounted)', 'main', '.interaction-layer'],
    ['settings page (first panel inputs)', 'setting', '.panel-card input'],
  ]) {
    const result = await measure(session, label, selector);
    const paint = result.paint ? `; first contentful paint median ${ms(result.paint.median)}` : '; no contentful paint (transparent page)';
    console.log(`${name}, ${LOADS} loads: median ${ms(result.ready.median)}, p90 ${ms(result.ready.p90)}, best ${ms(result.ready.min)}${paint}`);
    console.log(`  renderer CPU time until then: median ${ms(result.cpu.median)}, best ${ms(result.cpu.min)}`);
  }
} finally {
  await session.stop();
}
