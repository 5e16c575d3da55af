// The frames a person sees of the idle character around a blink, as the browser presented them:
//   node tools/character-models/frame-sequence.mjs <dev server URL> <output folder> [seconds]
// Records the bare character page (PinkFox, 400 × 400) with the browser's screencast, which sends
// a frame each time the picture on screen changes, finds the blink in the eye region, and writes
// the frames from 400 ms before it to 600 ms after it as numbered PNGs with their times (ms from
// the first one) in times.txt. The folder is then laid out as a contact sheet with ImageMagick.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { CHROMIUM_ARGS } from '../../e2e/velkora.mjs';

const [base, out, seconds = '12'] = process.argv.slice(2);
if (!base || !out) {
  console.error('usage: node tools/character-models/frame-sequence.mjs <dev server URL> <output folder> [seconds]');
  process.exit(2);
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS, headless: true });
const page = await browser.newPage({ viewport: { width: 400, height: 400 } });
await page.goto(`${base}/character-demo.html?model=PinkFox`);
await page.evaluate(() => globalThis.characterStage.ready);
await page.waitForTimeout(2000); // the entrance motion has settled: idle from here

const cdp = await page.context().newCDPSession(page);
const frames = [];
cdp.on('Page.screencastFrame', ({ data, metadata, sessionId }) => {
  frames.push({ png: Buffer.from(data, 'base64'), at: metadata.timestamp * 1000 });
  void cdp.send('Page.screencastFrameAck', { sessionId });
});
await cdp.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
await page.waitForTimeout(Number(seconds) * 1000);
await cdp.send('Page.stopScreencast');

// The eyes' darkness in each frame: a blink is the frame where the eye region is lightest (lids
// closed over the dark irises).
const eyes = await page.evaluate(async (pngs) => {
  const canvas = new OffscreenCanvas(400, 400);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  const light = [];
  for (const base64 of pngs) {
    const bitmap = await createImageBitmap(await (await fetch(`data:image/png;base64,${base64}`)).blob());
    context.drawImage(bitmap, 0, 0);
    const { data } = context.getImageData(150, 60, 110, 40);
    let sum = 0;
    for (let i = 0; i < data.length; i += 4) sum += data[i] + data[i + 1] + data[i + 2];
    light.push(sum);
  }
  return light;
}, frames.map((frame) => frame.png.toString('base64')));
await browser.close();

const blink = eyes.indexOf(Math.max(...eyes));
const blinkAt = frames[blink].at;
const shown = frames.filter((frame) => frame.at >= blinkAt - 400 && frame.at <= blinkAt + 600);
mkdirSync(out, { recursive: true });
shown.forEach((frame, i) => writeFileSync(join(out, `${String(i).padStart(3, '0')}.png`), frame.png));
writeFileSync(join(out, 'times.txt'), shown.map((frame) => (frame.at - shown[0].at).toFixed(0)).join('\n') + '\n');
const gaps = shown.slice(1).map((frame, i) => frame.at - shown[i].at);
console.log(`${frames.length} frames in ${seconds} s; around the blink: ${shown.length} frames in 1 s, ` +
  `gaps median ${gaps.sort((a, b) => a - b)[Math.floor(gaps.length / 2)]?.toFixed(0)} ms, largest ${Math.max(...gaps).toFixed(0)} ms`);
