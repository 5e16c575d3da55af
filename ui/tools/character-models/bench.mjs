// Figures for the default character, printed, not checked:
//   node tools/character-models/bench.mjs <dev server URL>
// - update + draw: the stage's per-frame work for PinkFox (all of it: motions, physics, rig,
//   GL calls, and gl.finish() so that SwiftShader's drawing counts), median and p90 of 600 frames;
// - idle CPU: CPU time of the whole browser over 30 s of the page running on its own,
//   visible, then dozing (a page of its own with a 2 s sleep delay), then hidden;
// - download size: PinkFox's files, raw and gzipped.
import { readFileSync, readdirSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS } from '../../e2e/velkora.mjs';

const base = process.argv[2];
if (!base) {
  console.error('usage: node tools/character-models/bench.mjs <dev server URL>');
  process.exit(2);
}

// CPU seconds used so far by the processes this script started (the browser and its helpers).
function browserCpuSeconds() {
  const parents = new Map();
  const times = new Map();
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
      parents.set(Number(pid), Number(fields[1]));
      times.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch {
      // The process ended while we looked.
    }
  }
  const descends = (pid) => {
    for (let p = parents.get(pid); p; p = parents.get(p)) if (p === process.pid) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, time] of times) if (descends(pid)) ticks += time;
  return ticks / 100;
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
const page = await browser.newPage({ viewport: { width: 400, height: 400 } });
await page.goto(`${base}/character-demo.html?model=PinkFox`);
await page.evaluate(() => globalThis.characterStage.ready);

const frames = await page.evaluate(() => {
  const manager = globalThis.characterStage.manager();
  const gl = document.querySelector('canvas').getContext('webgl2');
  const times = [];
  for (let i = 0; i < 600; i += 1) {
    const start = performance.now();
    manager.update(1 / 60);
    manager.draw();
    gl.finish();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return { median: times[300], p90: times[540] };
});
console.log(`update + draw, PinkFox, 400 × 400: median ${frames.median.toFixed(2)} ms, p90 ${frames.p90.toFixed(2)} ms`);

const submit = await page.evaluate(() => {
  const manager = globalThis.characterStage.manager();
  const times = [];
  for (let i = 0; i < 600; i += 1) {
    const start = performance.now();
    manager.update(1 / 60);
    manager.draw();
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[300];
});
console.log(`update + draw calls without waiting for the rasteriser: median ${submit.toFixed(2)} ms`);

const updateOnly = await page.evaluate(() => {
  const model = globalThis.characterStage.manager().getModel(0);
  const times = [];
  for (let i = 0; i < 600; i += 1) {
    const start = performance.now();
    model.update(1 / 60);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  return times[300];
});
console.log(`update alone: median ${updateOnly.toFixed(3)} ms`);

// CPU of the browser over 30 s while `page` does what it does on its own.
async function idleCpu(what, page) {
  const before = browserCpuSeconds();
  await page.waitForTimeout(30_000);
  const used = browserCpuSeconds() - before;
  console.log(`CPU over 30 s ${what}: ${used.toFixed(2)} s (${((used / 30) * 100).toFixed(1)} % of one core)`);
}

await idleCpu('visible, idle', page);
const dozing = await browser.newPage({ viewport: { width: 400, height: 400 } });
await dozing.goto(`${base}/character-demo.html?model=PinkFox&sleep=2`);
await dozing.evaluate(() => globalThis.characterStage.ready);
await page.close();
await dozing.waitForTimeout(5000); // dozed off, eyes closed
await idleCpu('visible, dozing', dozing);
await dozing.evaluate(() => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
  document.dispatchEvent(new Event('visibilitychange'));
});
await idleCpu('hidden', dozing);
await browser.close();

const files = await (await fetch(`${base}/models/PinkFox/PinkFox.model3.json`)).json();
const refs = files.FileReferences;
const paths = [
  'PinkFox.model3.json',
  refs.Moc,
  ...refs.Textures,
  refs.Physics,
  refs.Pose,
  refs.UserData,
  ...refs.Expressions.map((e) => e.File),
  ...Object.values(refs.Motions).flatMap((group) => group.flatMap((m) => [m.File, ...(m.Sound ? [m.Sound] : [])])),
];
let raw = 0;
let gzipped = 0;
for (const path of new Set(paths)) {
  const body = Buffer.from(await (await fetch(`${base}/models/PinkFox/${path}`)).arrayBuffer());
  raw += body.length;
  gzipped += gzipSync(body, { level: 9 }).length;
}
console.log(`PinkFox download: ${(raw / 1024).toFixed(0)} KiB, ${(gzipped / 1024).toFixed(0)} KiB gzipped (${new Set(paths).size} files)`);
