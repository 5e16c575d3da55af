// Draws the application's own pictures (logo, icon, the character window's background) from the
// SVG below and writes them to public/. Run by hand after changing a drawing: node tools/make-images.mjs
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from '../e2e/velkora.mjs';

const PUBLIC = join(dirname(fileURLToPath(import.meta.url)), '..', 'public');

// A teal tile with a speech bubble that has a face: the companion who talks.
const LOGO = `
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 256 256">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#2dd4bf"/><stop offset="1" stop-color="#0a8480"/>
    </linearGradient>
    <linearGradient id="bubble" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#ffffff"/><stop offset="1" stop-color="#e6fffb"/>
    </linearGradient>
  </defs>
  <rect x="8" y="8" width="240" height="240" rx="56" fill="url(#tile)"/>
  <path d="M128 52c-46 0-80 28-80 64 0 21 12 39 31 51l-7 33 36-21c7 1 13 2 20 2 46 0 80-29 80-65s-34-64-80-64z" fill="url(#bubble)"/>
  <ellipse cx="102" cy="112" rx="10" ry="14" fill="#134e4a"/>
  <ellipse cx="154" cy="112" rx="10" ry="14" fill="#134e4a"/>
  <circle cx="106" cy="106" r="4" fill="#fff"/><circle cx="158" cy="106" r="4" fill="#fff"/>
  <path d="M110 142q18 16 36 0" fill="none" stroke="#134e4a" stroke-width="7" stroke-linecap="round"/>
  <circle cx="84" cy="134" r="9" fill="#fda4af" opacity=".7"/><circle cx="172" cy="134" r="9" fill="#fda4af" opacity=".7"/>
  <path d="M196 44l5 12 12 5-12 5-5 12-5-12-12-5 12-5z" fill="#fef08a"/>
</svg>`;

// A soft evening sky with blurred lights, quiet enough behind the character and the bubble.
const BACKGROUND = `
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 400 600">
  <defs>
    <linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#c7f0ec"/><stop offset=".55" stop-color="#e0e7ff"/><stop offset="1" stop-color="#fce7f3"/>
    </linearGradient>
    <filter id="soft"><feGaussianBlur stdDeviation="14"/></filter>
  </defs>
  <rect width="400" height="600" fill="url(#sky)"/>
  <g filter="url(#soft)" opacity=".55">
    <circle cx="70" cy="90" r="60" fill="#5eead4"/><circle cx="330" cy="160" r="80" fill="#a5b4fc"/>
    <circle cx="120" cy="420" r="90" fill="#f9a8d4"/><circle cx="340" cy="520" r="70" fill="#99f6e4"/>
  </g>
  <g fill="#fff" opacity=".8">
    <circle cx="60" cy="260" r="2"/><circle cx="300" cy="60" r="2.5"/><circle cx="360" cy="330" r="1.8"/>
    <circle cx="180" cy="40" r="1.5"/><circle cx="30" cy="520" r="2"/><circle cx="250" cy="380" r="1.6"/>
  </g>
</svg>`;

async function render(page, svg, width, height) {
  await page.setViewportSize({ width, height });
  await page.setContent(`<style>html,body{margin:0;background:transparent}svg{display:block;width:${width}px;height:${height}px}</style>${svg}`);
  return page.screenshot({ omitBackground: true, type: 'png' });
}

// An .ico file holding PNG images (accepted by Windows since Vista).
function icoOf(pngs) {
  const header = Buffer.alloc(6 + 16 * pngs.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = header.length;
  pngs.forEach(({ size, data }, index) => {
    const entry = 6 + 16 * index;
    header.writeUInt8(size >= 256 ? 0 : size, entry);
    header.writeUInt8(size >= 256 ? 0 : size, entry + 1);
    header.writeUInt16LE(1, entry + 4);
    header.writeUInt16LE(32, entry + 6);
    header.writeUInt32LE(data.length, entry + 8);
    header.writeUInt32LE(offset, entry + 12);
    offset += data.length;
  });
  return Buffer.concat([header, ...pngs.map(({ data }) => data)]);
}

function write(path, data) {
  mkdirSync(dirname(join(PUBLIC, path)), { recursive: true });
  writeFileSync(join(PUBLIC, path), data);
}

const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const logo = await render(page, LOGO, 256, 256);
  write('icons/logo.png', logo);
  write('img/logo.png', logo);
  const sizes = [16, 32, 48, 256];
  const icons = [];
  for (const size of sizes) icons.push({ size, data: await render(page, LOGO, size, size) });
  write('img/logo.ico', icoOf(icons));
  write('images/bg.png', await render(page, BACKGROUND, 400, 600));
} finally {
  await browser.close();
}
