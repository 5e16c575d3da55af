// The voice panel against the real companion service (the microphone as this machine has it, a
// plain word when there is none; the voice input settings stored and pushed; the warnings), and
// push-to-talk in the character window against the stand-in service.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { builtService, FAKE_SERVICE, freePort, screenshotPath, serviceAnswer, startSession, until } from './velkora.mjs';

describe('voice panel', () => {
  let session;
  let devices;
  before(async () => {
    session = await startSession({ service: builtService(), env: { AI_PORT: String(await freePort()) } });
    // On a port of its own, whatever else runs on this machine.
    const port = await freePort();
    assert.equal(await session.control.call('start_python_backend', { port }), port);
    devices = await serviceAnswer(session.control, 'get_voice_devices');
  });
  after(() => session?.stop());

  const panel = (page) => page.locator('.panel-card:visible');

  it('shows the microphone as the service finds it, and stores the voice input settings', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('语音设置').click();
    if (devices.devices.length === 0) {
      // No microphone here: said plainly, with the service's reason, and the rest still works.
      await panel(page).locator('[data-testid=mic-problem]').getByText('没有可用的麦克风。打字聊天不受影响。').waitFor({ timeout: 20_000 });
      const { problem } = await session.control.call('get_voice_level');
      await panel(page).locator('[data-testid=mic-problem]').getByText(problem).waitFor();
    } else {
      await panel(page).locator('[data-testid=mic-level]').waitFor({ timeout: 20_000 });
    }
    // Nothing said means replies are not spoken, whatever engine would be there.
    await panel(page).locator('[data-testid=voice-speaker]').getByText('回答不会朗读：语音未启动').waitFor();
    assert.equal(await panel(page).locator('[data-testid=voice-preview]').isDisabled(), true);

    await panel(page).getByRole('switch').first().click();
    await panel(page).locator('[data-testid=listen-mode]').getByText('免提').click();
    await panel(page).locator('[data-testid=stt-engine]').click();
    await page.locator('.ant-select-item-option', { hasText: '转写接口（兼容 OpenAI）' }).click();
    await panel(page).locator('[data-testid=stt-base-url]').fill('http://127.0.0.1:9/v1');
    await panel(page).locator('[data-testid=barge-in]').click();
    await panel(page).locator('[data-testid=barge-in-warning]').waitFor();
    await page.screenshot({ path: screenshotPath('setting-voice-warning') });
    await panel(page).locator('h2').scrollIntoViewIfNeeded();
    await page.screenshot({ path: screenshotPath('setting-voice') });

    await panel(page).getByRole('button', { name: /保\s*存配置/ }).click();
    await page.getByText('配置已保存').waitFor();
    const stored = await session.control.call('get_settings', { key: 'voice_settings' });
    assert.deepEqual(
      [stored.enable_voice, stored.listen_mode, stored.stt_engine, stored.stt_base_url, stored.barge_in, stored.silence_ms],
      [true, 'hands_free', 'endpoint', 'http://127.0.0.1:9/v1', true, 600],
    );
    assert.equal(await page.getByText(/^保存失败/).count(), 0, 'the service took the record');

    await page.reload();
    await page.locator('.menu').getByText('语音设置').click();
    await panel(page).locator('[data-testid=stt-base-url]').waitFor();
    assert.equal(await panel(page).locator('[data-testid=stt-base-url]').inputValue(), 'http://127.0.0.1:9/v1');
    await panel(page).locator('[data-testid=barge-in-warning]').waitFor();
  });

  it("says why there is no microphone in the page's language", async (t) => {
    if (devices.devices.length > 0) return t.skip('this machine has a microphone');
    const page = await session.openPage('setting');
    await page.locator('[data-testid=language]').click();
    await page.locator('.ant-select-item-option', { hasText: 'English' }).click();
    await page.locator('.menu').getByText('Voice', { exact: true }).click();
    const problem = panel(page).locator('[data-testid=mic-problem]');
    await problem.getByText('No microphone can be used. Typing works as before.').waitFor({ timeout: 20_000 });
    // The service's reason, which it gives in Chinese, in English here.
    assert.doesNotMatch(await problem.innerText(), /[\u3400-\u9fff]/);
    await page.screenshot({ path: screenshotPath('setting-voice-english') });
  });
});

describe('push-to-talk in the character window', () => {
  let session;
  let servicePort;
  const service = (path, body) =>
    fetch(`http://127.0.0.1:${servicePort}${path}`, body && { method: 'POST', body: JSON.stringify(body) }).then((r) => r.json());
  const signals = async () => (await service('/received')).map((message) => message.type).filter((type) => type.startsWith('listen_'));

  before(async () => {
    servicePort = await freePort();
    session = await startSession({ service: FAKE_SERVICE });
    assert.equal(await session.control.call('start_python_backend', { port: servicePort }), servicePort);
  });
  after(() => session?.stop());

  it('holding Space or the microphone button makes the service listen; what it heard is shown', async () => {
    const page = await session.openPage('main');
    await until(() => session.control.call('ws_is_connected'), (connected) => connected === true);
    await page.locator('.bubble.visible').waitFor(); // the first-run greeting, which would cover what follows

    await page.keyboard.down(' ');
    await page.locator('.bubble-text').getByText('在听…').waitFor();
    await page.keyboard.up(' ');
    await until(signals, (types) => types.length === 2);
    assert.deepEqual(await signals(), ['listen_start', 'listen_stop']);

    await service('/push', { type: 'user_text', text: 'what is the weather' });
    await page.locator('.bubble-text').getByText('“what is the weather”').waitFor();

    // In the open chat input Space types; the button next to it talks.
    await page.keyboard.press('Enter');
    const field = page.locator('.chat-input textarea');
    await field.waitFor();
    await field.press(' ');
    const button = page.locator('[data-testid=talk-button]');
    await button.hover();
    await page.mouse.down();
    await until(signals, (types) => types.length === 3);
    await page.screenshot({ path: screenshotPath('main-push-to-talk') });
    await page.mouse.up();
    await until(signals, (types) => types.length === 4);
    assert.deepEqual(await signals(), ['listen_start', 'listen_stop', 'listen_start', 'listen_stop']);
  });
});
