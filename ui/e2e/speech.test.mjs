// The character speaking, against a stand-in service that pushes the events a reply makes: clips
// play one after the other with the bubble up until the last ends, the mouth follows a loud clip,
// a mood shows on the face and gives way to neutral, and a click stops the speech.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { canvasPixels } from './canvasPixels.mjs';
import { FAKE_SERVICE, freePort, screenshotPath, startSession } from './velkora.mjs';

// A mono 16-bit WAV of `seconds` of a tone at `level` (0 to 1), base64: clips of a known length
// and loudness. The page names every clip audio/mp3; the browser reads the content.
function toneClip(seconds, level, frequency = 220) {
  const rate = 16000;
  const samples = Math.round(seconds * rate);
  const wav = Buffer.alloc(44 + samples * 2);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples * 2, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20);
  wav.writeUInt16LE(1, 22);
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate * 2, 28);
  wav.writeUInt16LE(2, 32);
  wav.writeUInt16LE(16, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i += 1) wav.writeInt16LE(Math.round(Math.sin((2 * Math.PI * frequency * i) / rate) * level * 32767), 44 + i * 2);
  return wav.toString('base64');
}

// Logs each clip's start, end and stop with the time and whether the bubble shows; a clip is
// known by the length of its address.
function watchAudio() {
  window.audioLog = [];
  const note = (what, source) =>
    window.audioLog.push({ what, clip: source.length, at: performance.now(), bubble: document.querySelector('.bubble.visible') !== null });
  // Listening from the clip's creation hears its end before the page does (and starts the next).
  const NativeAudio = window.Audio;
  window.Audio = function (source) {
    const element = new NativeAudio(source);
    let over = false;
    const end = (what) => over || ((over = true), note(what, source));
    element.addEventListener('ended', () => end('ended'));
    // A stopped clip is paused, and let go of at once, which drops the pending 'pause' event
    // and fires 'emptied' instead. (A clip that plays to its end is paused just before 'ended'.)
    element.addEventListener('pause', () => element.ended || end('stopped'));
    element.addEventListener('emptied', () => end('stopped'));
    return element;
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    note('play', this.src);
    return play.call(this);
  };
}

let session;
let servicePort;
const service = (path, body) =>
  fetch(`http://127.0.0.1:${servicePort}${path}`, body && { method: 'POST', body: JSON.stringify(body) }).then((r) => r.json());
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

before(async () => {
  servicePort = await freePort();
  session = await startSession({ service: FAKE_SERVICE });
  assert.equal(await session.control.call('start_python_backend', { port: servicePort }), servicePort);
  await session.context.addInitScript(watchAudio);
});
after(() => session?.stop());

async function openCharacter() {
  const page = await session.openPage('main');
  const logs = [];
  page.on('console', (message) => logs.push(message.text()));
  await page.locator('canvas').waitFor();
  // The core opens the link by itself: push once it is up.
  for (;;) {
    if ((await service('/push', { type: 'noop' })).sent_to > 0) break;
    await pause(100);
  }
  await page.waitForTimeout(1500); // the slide-in
  return { page, logs };
}

const audioLog = (page) => page.evaluate(() => window.audioLog);
const clip = (audio, reply, last, mood) => ({ type: 'tts_audio', audio, text: '', data: { reply, last, ...(mood ? { mood } : {}) } });

describe('speech', () => {
  it('plays a reply\'s clips in order and keeps the bubble up until the last has ended', async () => {
    const { page } = await openCharacter();
    const first = toneClip(0.8, 0.3);
    const second = toneClip(1.2, 0.3);
    await service('/push', { type: 'assistant_text', text: '第一句。第二句。' });
    await service('/push', clip(first, 1, false));
    await service('/push', clip(second, 1, true));
    await page.waitForFunction(() => window.audioLog.filter((entry) => entry.what === 'ended').length === 2, null, { timeout: 10000 });
    const log = await audioLog(page);
    const [playFirst, endFirst, playSecond, endSecond] = log;
    assert.deepEqual(log.map((entry) => entry.what), ['play', 'ended', 'play', 'ended'], JSON.stringify(log));
    assert.ok(playFirst.clip < playSecond.clip, 'the shorter, first clip plays first');
    assert.ok(playSecond.at >= endFirst.at, 'the second starts only after the first has ended');
    assert.ok(endFirst.bubble && playSecond.bubble && endSecond.bubble, 'the bubble stays while the reply speaks');
    await page.locator('.bubble:not(.visible)').waitFor({ state: 'attached', timeout: 5000 });
    await page.close();
  });

  it('opens the mouth while a loud clip plays and closes it after', async () => {
    const { page } = await openCharacter();
    // Around the mouth, below the nose and above the collar, of the default model.
    const MOUTH = { x: 0.45, y: 0.335, width: 0.12, height: 0.05 };
    const brightness = async () => (await canvasPixels(page, MOUTH)).color.reduce((sum, value) => sum + value, 0);
    const still = await brightness();
    // Long enough for the samples below, which take a while each on a loaded machine.
    await service('/push', clip(toneClip(8, 0.9), 2, true));
    await page.waitForFunction(() => window.audioLog.some((entry) => entry.what === 'play'));
    await page.waitForTimeout(300);
    const speaking = [];
    for (let i = 0; i < 3; i += 1) speaking.push(await brightness());
    await page.screenshot({ path: screenshotPath('speech-mouth-open'), omitBackground: true });
    await page.waitForFunction(() => window.audioLog.some((entry) => entry.what === 'ended'), null, { timeout: 15000 });
    await page.waitForTimeout(800);
    const after = await brightness();
    assert.ok(speaking.every((level) => still - level > 20), `the open mouth darkens its region: ${still} → ${speaking}`);
    assert.ok(Math.abs(still - after) < 10, `and it closes again: ${still} → ${after}`);
    await page.close();
  });

  it('shows a reply\'s mood on the face and returns to neutral a few seconds after', async () => {
    const { page, logs } = await openCharacter();
    await service('/push', { type: 'mood', name: 'happy', text: '今天天气真好！' });
    await service('/push', { type: 'assistant_text', text: '今天天气真好！' });
    for (let i = 0; i < 50 && !logs.includes('[APP]expression: happy'); i += 1) await pause(100);
    assert.ok(logs.includes('[APP]expression: happy'), logs.join('\n'));
    await page.waitForTimeout(800);
    await page.screenshot({ path: screenshotPath('speech-mood-happy'), omitBackground: true });
    for (let i = 0; i < 100 && !logs.includes('[APP]expression: neutral'); i += 1) await pause(100);
    assert.ok(logs.includes('[APP]expression: neutral'), logs.join('\n'));
    await page.close();
  });

  it('stops speaking at a click on the character, tells the service, and plays the next reply', async () => {
    const { page } = await openCharacter();
    const long = toneClip(4, 0.3);
    await service('/push', clip(long, 3, true));
    await page.waitForFunction(() => window.audioLog.some((entry) => entry.what === 'play'));
    const box = await page.locator('canvas').boundingBox();
    await page.mouse.click(box.x + box.width * 0.5, box.y + box.height * 0.7);
    await page.waitForFunction(() => window.audioLog.some((entry) => entry.what === 'stopped'), null, { timeout: 3000 });
    for (let i = 0; i < 50; i += 1) {
      if ((await service('/received')).some((message) => message.type === 'interrupt')) break;
      await pause(100);
    }
    assert.ok((await service('/received')).some((message) => message.type === 'interrupt'), 'the service was told');

    await service('/push', clip(toneClip(0.5, 0.3), 4, true));
    await page.waitForFunction(() => window.audioLog.filter((entry) => entry.what === 'play').length === 2, null, { timeout: 5000 });
    await page.waitForFunction(() => window.audioLog.at(-1).what === 'ended', null, { timeout: 5000 });
    await page.close();
  });
});
