// The settings window against the real settings store.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { FAKE_SERVICE, freePort, screenshotPath, startSession } from './velkora.mjs';

let session;
before(async () => {
  // No service, on a port nothing listens on (8888 may be taken by another program here).
  session = await startSession({ env: { AI_PORT: String(await freePort()) } });
});
after(() => session?.stop());

const panel = (page) => page.locator('.panel-card:visible');

describe('settings', () => {
  it('creates a record on the first save, updates it from then on, and loads it in a new page', async () => {
    const page = await session.openPage('setting');
    await page.waitForFunction(() => document.title === '设置');
    await page.locator('.menu').getByText('语音设置').click();
    await panel(page).getByPlaceholder('请输入唤醒词').fill('你好小薇');
    await panel(page).getByPlaceholder('请输入睡眠词').fill('再见');
    await panel(page).getByRole('button', { name: /保\s*存配置/ }).click();
    await page.getByText('配置已保存').waitFor();

    await panel(page).getByPlaceholder('请输入唤醒词').fill('小薇小薇');
    await panel(page).getByRole('button', { name: /保\s*存配置/ }).click();
    await page.getByText('配置已更新').waitFor();
    const stored = await session.control.call('get_settings', { key: 'voice_settings' });
    assert.deepEqual({ wake_word: stored.wake_word, sleep_word: stored.sleep_word }, { wake_word: '小薇小薇', sleep_word: '再见' });

    await page.reload();
    await page.locator('.menu').getByText('语音设置').click();
    await page.waitForFunction(() => document.querySelector('input[placeholder="请输入唤醒词"]')?.value === '小薇小薇');
    assert.equal(await page.getByPlaceholder('请输入睡眠词').inputValue(), '再见');
  });

  it('stores the AI settings and reports the failed push to a stopped service', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('AI设置').click();
    await panel(page).locator('[data-testid=ai-platform]').click();
    await page.locator('.ant-select-item-option', { hasText: 'Ollama' }).click();
    await panel(page).locator('input[data-testid=ai-model], [data-testid=ai-model] input').first().fill('qwen3:8b');
    await panel(page).getByLabel('Base URL').fill('http://127.0.0.1:11434/v1');
    await panel(page).getByRole('button', { name: '保存设置' }).click();
    await page.getByText('配置已保存').waitFor();
    await page.getByText(/^保存失败: /).waitFor();
    const stored = await session.control.call('get_settings', { key: 'ai_settings' });
    assert.equal(stored.platform, 'ollama');
    assert.equal(stored.model, 'qwen3:8b');
  });

  it('saves the character model and signals the other windows', async () => {
    const page = await session.openPage('setting');
    const main = await session.openPage('main');
    await main.evaluate(() => {
      window.refreshSignals = [];
      window.addEventListener('storage', (event) => window.refreshSignals.push(event.key));
    });
    await page.locator('.menu').getByText('人物模型').click();
    // Nothing stored yet: the model the character window shows is the chosen one, and every
    // entry shows its generated preview.
    const chosen = panel(page).locator('[role="radio"][aria-checked="true"]');
    await chosen.waitFor();
    assert.equal(await chosen.getAttribute('data-value'), 'PinkFox');
    await page.waitForFunction(() => [...document.querySelectorAll('.model-choice img')].every((img) => img.complete && img.naturalWidth === 128));
    await panel(page).locator('[role="radio"][data-value="Haru"]').click();
    await panel(page).getByRole('button', { name: /保\s*存/ }).click();
    await page.getByText('配置已保存').waitFor();
    const stored = await session.control.call('get_settings', { key: 'live2d_settings' });
    assert.equal(stored.live2d_model_label, 'Haru');
    assert.equal(stored.selected_model_option.model_path, './models/Haru/');
    await main.waitForFunction(() => window.refreshSignals.includes('live2d_refresh_timestamp'));
  });

  it('stores the desktop switches of the character panel with the character record', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('人物模型').click();
    await panel(page).getByRole('switch').first().waitFor();
    for (const label of ['点击穿透', '随桌面启动']) await panel(page).getByLabel(label).click();
    await page.screenshot({ path: screenshotPath('setting-character-desktop-switches') });
    await panel(page).getByRole('button', { name: /保\s*存/ }).click();
    await page.getByText(/配置已(保存|更新)/).waitFor();
    const stored = await session.control.call('get_settings', { key: 'live2d_settings' });
    assert.equal(stored.click_through, true);
    assert.equal(stored.start_with_desktop, true);
    await page.reload();
    await page.locator('.menu').getByText('人物模型').click();
    await panel(page).getByLabel('点击穿透').and(page.locator('[aria-checked="true"]')).waitFor();
  });

  it('refuses a port outside 1-65535 and stores a valid one', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('后端服务').click();
    await panel(page).getByText('未运行').waitFor();
    const port = panel(page).getByPlaceholder('8888');
    await port.fill('');
    await panel(page).getByRole('button', { name: '保存设置' }).click();
    await page.getByText('请输入 1-65535 之间的端口').waitFor();
    assert.equal(await session.control.call('get_settings', { key: 'backend_settings' }), null);

    await port.fill('9000');
    await panel(page).getByRole('button', { name: '保存设置' }).click();
    await page.getByText('端口设置已保存，重启服务后生效').waitFor();
    assert.equal((await session.control.call('get_settings', { key: 'backend_settings' })).port, 9000);

    await page.reload();
    await page.locator('.menu').getByText('后端服务').click();
    await page.waitForFunction(() => document.querySelector('input[placeholder="8888"]')?.value === '9000');
  });
});

describe('settings: the companion service', () => {
  let service;
  before(async () => {
    service = await startSession({ service: FAKE_SERVICE, env: { AI_PORT: String(await freePort()) } });
  });
  after(() => service?.stop());

  it('restarts the service on the chosen port, shows it running, stops and starts it', async () => {
    const port = await freePort();
    const page = await service.openPage('setting');
    await page.locator('.menu').getByText('后端服务').click();
    await panel(page).getByPlaceholder('8888').fill(String(port));
    await panel(page).getByRole('button', { name: '重启服务' }).click();
    await page.getByText(`服务已重启，端口 ${port}`).waitFor();
    await panel(page).getByText(`运行中（端口 ${port}）`).waitFor();
    await page.screenshot({ path: screenshotPath('setting-backend-running') });
    assert.deepEqual(await service.control.call('get_backend_status'), { running: true, port });

    await panel(page).getByRole('button', { name: '停止服务' }).click();
    await page.getByText('服务已停止').waitFor();
    await panel(page).getByText('未运行').waitFor();

    await panel(page).getByRole('button', { name: '启动服务' }).click();
    await page.getByText(`服务已启动，端口 ${port}`).waitFor();
    await panel(page).getByText(`运行中（端口 ${port}）`).waitFor();
  });
});
