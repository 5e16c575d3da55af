// Contact sheets of the characters as the stage draws them, for looking at the art and keeping
// in docs/:
//   node tools/character-models/contact-sheets.mjs <dev server URL> <folder>
// writes <folder>/characters.png (all ten in their neutral pose, in a 400 × 600 window each)
// and <folder>/pinkfox-moods.png (PinkFox in each of the eight moods, mouth closed and open).
import { writeFileSync } from 'node:fs';
import { openStagePage, pause } from './stage-page.mjs';

const MOODS = ['neutral', 'happy', 'sad', 'angry', 'surprised', 'shy', 'thinking', 'sleepy'];
const LABELS = ['PinkFox', 'Doro', 'Haru', 'Hiyori', 'Mao', 'Wanko', 'hijiki', 'tororo', 'miara_pro_en', 'ugofficial'];

const [base, folder] = process.argv.slice(2);
if (!base || !folder) {
  console.error('usage: node tools/character-models/contact-sheets.mjs <dev server URL> <folder>');
  process.exit(2);
}
const { browser, page } = await openStagePage();

// Loads a model and holds it still: no idle motions, no blinking, the mouth held where asked.
async function open(label) {
  await page.goto(`${base}/character-demo.html?model=${label}`);
  await page.evaluate(() => globalThis.characterStage.ready);
  await page.evaluate(() => {
    const model = globalThis.characterStage.manager().getModel(0);
    model._enabledRandomIdleMotion = false;
    model._motionManager.stopAllMotions();
    model._eyeBlink = null;
    const core = model.getModel();
    // A stopped motion leaves its last values as the saved pose; start from rest instead.
    core.parameterValues.set(core.parameterDefaults);
    model.getParameters().saveParameters();
    const update = core.update.bind(core);
    globalThis.mouthOpen = null;
    core.update = () => {
      if (globalThis.mouthOpen !== null) core.parameterValues[core.getParameterIndex('ParamMouthOpenY')] = globalThis.mouthOpen;
      update();
    };
  });
}

async function pose(expression, mouth) {
  await page.evaluate(([name, open]) => {
    globalThis.mouthOpen = open;
    globalThis.characterStage.manager().getModel(0).setExpression(name);
  }, [expression, mouth]);
  await pause(1600);
  return (await page.locator('canvas').screenshot({ omitBackground: true })).toString('base64');
}

const sheets = [];
const characters = [];
for (const label of LABELS) {
  await open(label);
  characters.push({ caption: label, png: await pose('neutral', null) });
}
sheets.push({ file: 'characters.png', columns: 5, tiles: characters });
await open('PinkFox');
const moods = [];
for (const mood of MOODS) {
  moods.push({ caption: `${mood} · closed`, png: await pose(mood, 0) });
  moods.push({ caption: `${mood} · open`, png: await pose(mood, 0.8) });
}
sheets.push({ file: 'pinkfox-moods.png', columns: 8, tiles: moods, scale: 0.6 });

// Lays the tiles out on a soft background with captions, in the page's own 2D canvas.
for (const sheet of sheets) {
  const data = await page.evaluate(async ({ tiles, columns, scale = 1 }) => {
    const w = 400 * scale;
    const h = 600 * scale;
    const rows = Math.ceil(tiles.length / columns);
    const canvas = document.createElement('canvas');
    canvas.width = columns * w;
    canvas.height = rows * (h + 24);
    const g = canvas.getContext('2d');
    const background = g.createLinearGradient(0, 0, 0, canvas.height);
    background.addColorStop(0, '#eef1f8');
    background.addColorStop(1, '#d9deea');
    g.fillStyle = background;
    g.fillRect(0, 0, canvas.width, canvas.height);
    g.font = `${Math.round(16 * Math.max(scale, 0.8))}px sans-serif`;
    g.textAlign = 'center';
    for (const [i, tile] of tiles.entries()) {
      const x = (i % columns) * w;
      const y = Math.floor(i / columns) * (h + 24);
      const image = await createImageBitmap(await (await fetch(`data:image/png;base64,${tile.png}`)).blob());
      g.strokeStyle = '#c3c9d8';
      g.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1);
      g.drawImage(image, x, y, w, h);
      g.fillStyle = '#3a3f52';
      g.fillText(tile.caption, x + w / 2, y + h + 17);
    }
    return canvas.toDataURL('image/png').split(',')[1];
  }, sheet);
  writeFileSync(`${folder}/${sheet.file}`, Buffer.from(data, 'base64'));
  console.log(`${folder}/${sheet.file}`);
}
await browser.close();
