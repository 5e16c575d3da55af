// The memory panel of the settings window, against the real companion service.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { builtService, freePort, screenshotPath, serviceAnswer, startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession({ service: builtService(), env: { AI_PORT: String(await freePort()) } });
  await serviceAnswer(session.control, 'get_memories', { query: '', limit: 1 });
});
after(() => session?.stop());

const panel = (page) => page.locator('.panel-card:visible');
const itemTexts = (page) => panel(page).locator('.item-text').allInnerTexts();
const stored = async () => (await session.control.call('get_memories', { query: '', limit: 100 })).items.map((item) => item.text);

async function addMemory(page, text) {
  await panel(page).getByPlaceholder('添加一条记忆').fill(text);
  await panel(page).getByRole('button', { name: /添\s*加/ }).click();
  await panel(page).locator('.item-text', { hasText: text }).waitFor();
}

describe('memory panel', () => {
  it('adds, searches, edits, deletes and forgets everything', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('记忆').click();
    await panel(page).getByText('还没有记忆').waitFor();

    await addMemory(page, '我喜欢喝乌龙茶');
    await addMemory(page, '下周五要去面试');
    await addMemory(page, '我的猫叫团子');
    assert.deepEqual((await stored()).sort(), ['下周五要去面试', '我喜欢喝乌龙茶', '我的猫叫团子'].sort());
    await page.screenshot({ path: screenshotPath('setting-memory') });

    await panel(page).getByPlaceholder('搜索记忆').fill('乌龙');
    await page.waitForFunction(() => document.querySelectorAll('.panel-card .item').length === 1);
    assert.deepEqual(await itemTexts(page), ['我喜欢喝乌龙茶']);

    const item = panel(page).locator('.item', { hasText: '我喜欢喝乌龙茶' });
    await item.getByRole('button', { name: /编\s*辑/ }).click();
    await panel(page).locator('.edit-input').fill('我喜欢喝红茶');
    await panel(page).getByRole('button', { name: /保\s*存/ }).click();
    await panel(page).getByPlaceholder('搜索记忆').fill('');
    await panel(page).locator('.item-text', { hasText: '我喜欢喝红茶' }).waitFor();
    assert.ok((await stored()).includes('我喜欢喝红茶'));
    assert.ok(!(await stored()).includes('我喜欢喝乌龙茶'));

    await panel(page).locator('.item', { hasText: '下周五要去面试' }).getByRole('button', { name: /删\s*除/ }).click();
    await page.locator('.ant-popover').getByRole('button', { name: /删\s*除/ }).click();
    await panel(page).locator('.item-text', { hasText: '下周五要去面试' }).waitFor({ state: 'detached' });
    assert.deepEqual((await stored()).sort(), ['我喜欢喝红茶', '我的猫叫团子'].sort());

    await panel(page).getByRole('button', { name: '全部忘记' }).click();
    await page.locator('.ant-modal').getByText('确定要忘记全部记忆吗？此操作无法撤销。').waitFor();
    await page.screenshot({ path: screenshotPath('setting-memory-forget') });
    await page.locator('.ant-modal').getByRole('button', { name: '全部忘记' }).click();
    await panel(page).getByText('还没有记忆').waitFor();
    assert.deepEqual(await stored(), []);
  });

  it('turns learning and recall off and on, and the service keeps the choice', async () => {
    const page = await session.openPage('setting');
    await page.locator('.menu').getByText('记忆').click();
    const toggle = panel(page).getByRole('switch');
    await page.waitForFunction(() => document.querySelector('.panel-card .memory-panel [role="switch"]')?.getAttribute('aria-checked') === 'true');
    await toggle.click();
    await panel(page).getByText('已关闭').waitFor();
    assert.equal((await session.control.call('get_memory_settings')).enabled, false);
    await toggle.click();
    await panel(page).getByText('已关闭').waitFor({ state: 'detached' });
    assert.equal((await session.control.call('get_memory_settings')).enabled, true);
  });

  it('shows what the service refused', async () => {
    await assert.rejects(session.control.call('add_memory', { memory: { text: '好', kind: 'secret' } }), /kind 应为/);
    await assert.rejects(session.control.call('delete_memory', { id: 424242 }), /404/);
  });
});
