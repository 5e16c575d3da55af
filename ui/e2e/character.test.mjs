// The character window's stage against the real executable: drawing, taps, drags, model
// switching from the settings window, and no drawing while hidden.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { canvasPixels } from './canvasPixels.mjs';
import { startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(() => session?.stop());

const HEAD = { x: 0.3, y: 0.05, width: 0.4, height: 0.5 };
// Eyes and brows only: hair, arms and clothes move with the body, not with the gaze.
const EYES = { x: 0.3, y: 0.2, width: 0.4, height: 0.15 };

// Counts draw calls, so that a test can tell whether frames are being drawn.
function countDraws() {
  const draw = WebGL2RenderingContext.prototype.drawElements;
  window.drawCalls = 0;
  WebGL2RenderingContext.prototype.drawElements = function (...args) {
    window.drawCalls += 1;
    return draw.apply(this, args);
  };
}

async function openCharacter() {
  await session.context.addInitScript(countDraws);
  const page = await session.openPage('main');
  const logs = [];
  page.on('console', (message) => logs.push(message.text()));
  await page.locator('canvas').waitFor();
  await page.waitForFunction(() => window.drawCalls > 0);
  // Once the slide-in has finished, the character stands where the tests click.
  await page.waitForTimeout(1800);
  return { page, logs };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitForLog(logs, pattern) {
  for (let i = 0; i < 100 && !logs.some((line) => pattern.test(line)); i += 1) await pause(100);
  return logs.find((line) => pattern.test(line));
}

describe('character stage', () => {
  it('draws the default model where the character stands, with no GL error', async () => {
    const { page } = await openCharacter();
    const head = await canvasPixels(page, HEAD);
    const corner = await canvasPixels(page, { x: 0, y: 0, width: 0.12, height: 0.12 });
    assert.ok(head.share > 0.5, `head region coverage ${head.share}`);
    assert.equal(corner.share, 0, 'the top left corner stays transparent');
    // PinkFox's hair: more red than blue, more blue than green.
    const [r, g, b] = head.color;
    assert.ok(r > b && b > g, `hair colour ${head.color}`);
    assert.equal(await page.evaluate(() => document.querySelector('canvas').getContext('webgl2').getError()), 0);
    await page.close();
  });

  it('changes the expression on a tap on the head and starts a motion on a tap on the body', async () => {
    const { page, logs } = await openCharacter();
    const box = await page.locator('canvas').boundingBox();
    await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.4);
    assert.ok(await waitForLog(logs, /^\[APP\]hit area: \[Head\]$/), logs.join('\n'));
    assert.ok(await waitForLog(logs, /^\[APP\]expression: \w+$/), logs.join('\n'));
    await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.9);
    assert.ok(await waitForLog(logs, /^\[APP\]hit area: \[Body\]$/), logs.join('\n'));
    assert.ok(await waitForLog(logs, /^\[APP\]motion: TapBody_\d$/), logs.join('\n'));
    await page.close();
  });

  it('turns the head toward a dragged pointer', async () => {
    const { page } = await openCharacter();
    const box = await page.locator('canvas').boundingBox();
    const lookWhileDragging = async (toX) => {
      await page.mouse.move(box.x + box.width * 0.5, box.y + box.height * 0.85);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * toX, box.y + box.height * 0.3, { steps: 5 });
      await page.waitForTimeout(1500);
      const pixels = await canvasPixels(page, EYES);
      await page.mouse.up();
      return pixels.darkCentreX;
    };
    const left = await lookWhileDragging(0.02);
    const right = await lookWhileDragging(0.98);
    assert.ok(right - left > 0.03, `face centre ${left} looking left, ${right} looking right`);
    await page.close();
  });

  it('switches the model when the settings window saves a new one, without a restart', async () => {
    const { page: main, logs } = await openCharacter();
    const settings = await session.openPage('setting');
    await settings.locator('.menu').getByText('人物模型').click();
    await settings.locator('.panel-card:visible [role="radio"][data-value="Haru"]').click();
    await settings.locator('.panel-card:visible').getByRole('button', { name: /保\s*存/ }).click();
    assert.ok(await waitForLog(logs, /^Received Live2D refresh command$/), logs.join('\n'));
    assert.ok(await waitForLog(logs, /^Loaded Live2D model from database \(using selected_model_option\): Haru/), logs.join('\n'));
    await main.waitForTimeout(2500);
    // Haru's hair is silver: about as much blue as red.
    const [r, , b] = (await canvasPixels(main, HEAD)).color;
    assert.ok(Math.abs(r - b) < 30, `hair colour after the switch ${[r, b]}`);
    await settings.close();
    await main.close();
  });

  it('draws nothing while the page is hidden', async () => {
    const { page } = await openCharacter();
    const setHidden = (hidden) =>
      page.evaluate((value) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => value });
        document.dispatchEvent(new Event('visibilitychange'));
      }, hidden);
    await setHidden(true);
    await page.waitForTimeout(200);
    const before = await page.evaluate(() => window.drawCalls);
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => window.drawCalls), before);
    await setHidden(false);
    await page.waitForFunction((count) => window.drawCalls > count, before);
    await page.close();
  });
});
