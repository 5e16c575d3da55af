// Screenshots of the characters in their 400 × 600 window on a transparent background:
//   node tools/character-models/shoot.mjs <dev server URL> <folder> [Label ...]
// With PinkFox, also one picture per mood, mid tap motion, and looking at the pointer.
import { openStagePage, pause } from './stage-page.mjs';

const [base, folder, ...labels] = process.argv.slice(2);
if (!base || !folder) {
  console.error('usage: node tools/character-models/shoot.mjs <dev server URL> <folder> [Label ...]');
  process.exit(2);
}
const { browser, page } = await openStagePage();
const shot = (name) => page.locator('canvas').screenshot({ path: `${folder}/${name}.png`, omitBackground: true });
const onModel = (body) => page.evaluate(`(() => { const model = globalThis.characterStage.manager().getModel(0); ${body} })()`);

for (const label of labels.length ? labels : ['PinkFox']) {
  await page.goto(`${base}/character-demo.html?model=${label}`);
  await page.evaluate(() => globalThis.characterStage.ready);
  await pause(1500);
  await shot(label);
  if (label !== 'PinkFox' || labels.length > 1) continue;
  for (const expression of ['neutral', 'happy', 'sad', 'angry', 'surprised', 'shy', 'thinking', 'sleepy']) {
    await onModel(`model._enabledRandomIdleMotion = false; model.setExpression('${expression}');`);
    await pause(900);
    await shot(`${label}-${expression}`);
  }
  await page.goto(`${base}/character-demo.html?model=${label}`);
  await page.evaluate(() => globalThis.characterStage.ready);
  await onModel(`model.startMotion('TapBody', 0, 3);`);
  await pause(700);
  await shot(`${label}-tap`);
  await page.evaluate(() => globalThis.characterStage.manager().onDrag(0.9, 0.6));
  await pause(2500);
  await shot(`${label}-look`);
}
await browser.close();
