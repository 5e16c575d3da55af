// The character window's chat and speech against the core's service bridge.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { FAKE_SERVICE, freePort, screenshotPath, startSession, until } from './velkora.mjs';

const bubble = (page) => page.locator('.bubble-text');

// Opens the chat input from the menu, types `text` and presses Enter, as the user does.
async function say(page, text) {
  await page.locator('.interaction-layer').click({ button: 'right', position: { x: 200, y: 300 } });
  await page.getByRole('menuitem', { name: 'AI会话' }).click();
  const input = page.locator('.chat-input textarea');
  await input.fill(text);
  await input.press('Enter');
}

// Chat needs AI settings; the stand-in service does not use them.
function storeAISettings(control) {
  return control.call('save_settings', {
    key: 'ai_settings',
    settings: { platform: 'ollama', model: 'qwen3:8b', base_url: 'http://127.0.0.1:1/v1', api_key: '', system_prompt: '' },
  });
}

describe('chat with the service stopped', () => {
  let session;
  before(async () => {
    // No service, and a port nothing listens on (8888 may be taken by another program here).
    session = await startSession({ env: { AI_PORT: String(await freePort()) } });
  });
  after(() => session?.stop());

  it('shows "思考中..." and then the native error after "后端服务暂时不可用："', async () => {
    await storeAISettings(session.control);
    const page = await session.openPage('main');
    await say(page, '你好');
    await bubble(page).getByText(/^思考中\.\.\.$|^后端服务暂时不可用：/).waitFor();
    const error = await session.control.call('chat', { message: '你好', key: 'ai_settings' }).then(
      () => assert.fail('chat succeeded with the service stopped'),
      (failure) => failure.message,
    );
    assert.match(error, /^Failed to send request: /);
    await bubble(page).getByText(`后端服务暂时不可用：${error}`, { exact: true }).waitFor();
    assert.equal(await page.locator('.chat-input').isVisible(), false, 'the input stays hidden after sending');
    await page.screenshot({ path: screenshotPath('main-chat-error'), omitBackground: true });
    await page.locator('.interaction-layer').click({ button: 'right', position: { x: 200, y: 300 } });
    await page.getByRole('menuitem', { name: 'AI会话' }).click();
    await page.locator('.chat-input textarea').fill('再试一次');
    await page.screenshot({ path: screenshotPath('main-chat-input'), omitBackground: true });
  });

  it('tells the user that the companion service is not connected', async () => {
    const page = await session.openPage('main');
    await page.getByText('智能体服务未连接', { exact: true }).waitFor();
    await page.screenshot({ path: screenshotPath('main-link-down'), omitBackground: true });
  });
});

describe('chat with a running service', () => {
  let session;
  let servicePort;
  const service = (path, body) =>
    fetch(`http://127.0.0.1:${servicePort}${path}`, body && { method: 'POST', body: JSON.stringify(body) }).then((r) => r.json());

  before(async () => {
    servicePort = await freePort();
    session = await startSession({ service: FAKE_SERVICE });
  });
  after(() => session?.stop());

  it('shows the reply in the bubble and acknowledges a pushed clip once', async () => {
    // On a port of its own, whatever else runs on this machine.
    assert.equal(await session.control.call('start_python_backend', { port: servicePort }), servicePort);
    await storeAISettings(session.control);
    const page = await session.openPage('main');
    await say(page, '今天天气怎么样');
    await bubble(page).getByText('你好！你刚才说：今天天气怎么样', { exact: true }).waitFor();
    assert.equal(await page.locator('.link-notice').count(), 0, 'no notice while the link is up');

    // The core opens the link to the service by itself; push once it is up.
    const clip = readFileSync(new URL('./fixtures/hello.mp3', import.meta.url)).toString('base64');
    await until(() => service('/push', { type: 'assistant_text', text: '我来读给你听' }), (answer) => answer.sent_to > 0);
    await bubble(page).getByText('我来读给你听', { exact: true }).waitFor();
    await service('/push', { type: 'tts_audio', audio: clip });
    // The bubble closes when the clip has played to its end.
    await page.locator('.bubble:not(.visible)').waitFor({ state: 'attached' });
    // Sending the message asked the service to stop any earlier reply; only acknowledgements count here.
    const acknowledgements = async () => (await service('/received')).filter((message) => message.type !== 'interrupt');
    await until(acknowledgements, (received) => received.length > 0);
    // One more event round trip: a second acknowledgement would have arrived by now.
    await service('/push', { type: 'assistant_text', text: '读完了' });
    await bubble(page).getByText('读完了', { exact: true }).waitFor();
    assert.deepEqual(await acknowledgements(), [{ type: 'tts_done' }]);
  });

  it('reads the conversation back from the bubble and clears it after asking', async () => {
    const page = await session.openPage('main');
    await say(page, '记得我吗');
    await bubble(page).getByText('你好！你刚才说：记得我吗', { exact: true }).waitFor();
    await page.locator('.bubble-history').click();
    const panel = page.locator('.conversation');
    const turns = panel.locator('.turn-text');
    await turns.filter({ hasText: '你好！你刚才说：记得我吗' }).waitFor();
    const texts = await turns.allInnerTexts();
    assert.deepEqual(texts.slice(-2), ['记得我吗', '你好！你刚才说：记得我吗']);
    assert.match(await panel.locator('time').last().innerText(), /^\d\d:\d\d$/);
    await page.screenshot({ path: screenshotPath('main-conversation'), omitBackground: true });

    // A turn stored while it is open shows as the reply is announced.
    await session.control.call('chat', { message: '还有一句', key: 'ai_settings' });
    await until(() => service('/push', { type: 'assistant_text', text: '你好！你刚才说：还有一句' }), (answer) => answer.sent_to > 0);
    await turns.filter({ hasText: '你好！你刚才说：还有一句' }).waitFor();

    await panel.getByRole('button', { name: '清空对话' }).click();
    await page.locator('.ant-popover').getByRole('button', { name: '清空对话' }).click();
    await panel.getByText('还没有对话。').waitFor();
    assert.deepEqual(await session.control.call('get_conversation'), { summary: '', messages: [] });
    await page.keyboard.press('Escape');
    await panel.waitFor({ state: 'detached' });
  });
});
