// The character window's frame pacing against the real executable: left alone past the sleep
// delay (two seconds here, through the character settings) the character dozes and the page draws
// only a few frames a second; a pointer over the character wakes it.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshotPath, startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession();
  await session.control.call('save_settings', {
    key: 'live2d_settings',
    settings: { live2d_model_label: '', selected_model_option: null, sleep_delay_seconds: 2 },
  });
});
after(() => session?.stop());

// Counts the frames drawn: each one clears the window's own framebuffer once (masks draw into
// framebuffers of their own).
function countFrames() {
  const clear = WebGL2RenderingContext.prototype.clear;
  window.framesDrawn = 0;
  WebGL2RenderingContext.prototype.clear = function (mask) {
    if (this.getParameter(this.FRAMEBUFFER_BINDING) === null) window.framesDrawn += 1;
    return clear.call(this, mask);
  };
}

async function framesPerSecond(page, ms) {
  const before = await page.evaluate(() => window.framesDrawn);
  await page.waitForTimeout(ms);
  return ((await page.evaluate(() => window.framesDrawn)) - before) / (ms / 1000);
}

describe('stage pacing', () => {
  it('dozes after the sleep delay, draws a few frames a second asleep, and wakes on a pointer move', async () => {
    await session.context.addInitScript(countFrames);
    const page = await session.openPage('main');
    await page.locator('canvas').waitFor();
    await page.waitForFunction(() => window.framesDrawn > 0);
    const doze = page.locator('.doze-mark');
    await doze.waitFor({ timeout: 20_000 });
    // The eyes close over a second and a half at the full rate, ears, hair and tail settle at the
    // idle rate for a few seconds more; then the slow pace holds.
    await page.waitForTimeout(7000);
    const asleep = await framesPerSecond(page, 8000);
    await page.screenshot({ path: screenshotPath('stage-asleep') });
    assert.ok(asleep <= 5, `asleep: ${asleep} frames a second`);
    assert.ok(asleep > 0, 'asleep: the breath still moves the picture now and then');

    const box = await page.locator('canvas').boundingBox();
    await page.mouse.move(box.x + box.width * 0.5, box.y + box.height * 0.5);
    await doze.waitFor({ state: 'detached', timeout: 5000 });
    const waking = await framesPerSecond(page, 400);
    assert.ok(waking > asleep, `waking: ${waking} frames a second, asleep ${asleep}`);
    await page.close();
  });
});
