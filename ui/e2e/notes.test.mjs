// The note list and note windows against the real notes store.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshotPath, startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(() => session?.stop());

const titles = (list) => list.locator('.note-item-title').allTextContents();

describe('notes', () => {
  it('creates a note, autosaves what is typed, and shows it again after a reload', async () => {
    const list = await session.openPage('note-management');
    await list.getByRole('button', { name: '新建便签' }).click();
    await list.getByPlaceholder('请输入便签标题').fill('周末计划');
    await list.getByRole('button', { name: /确\s*定/ }).click();
    await list.getByText('便签创建成功').waitFor();
    await list.locator('.note-item-title', { hasText: '周末计划' }).waitFor();

    const notes = (await session.control.call('get_notes', { page: 1, limit: 10 })).data;
    const created = notes.find((note) => note.title === '周末计划');
    assert.ok(created, 'the new note is stored');
    const windows = await session.velkora.windows();
    assert.equal(windows[`note-${created.id}`]?.visible, true, 'its window opened at once');

    const note = await session.openPage(`note-${created.id}`);
    await note.waitForFunction(() => document.title === '桌面便签');
    await note.getByPlaceholder('在此输入便签内容...').fill('买菜\n看电影 🎬');
    await note.getByText('未保存').waitFor();
    await note.getByText('保存成功').waitFor();
    await note.getByText('已保存').waitFor();

    await note.getByRole('button', { name: '选择背景颜色' }).click();
    await note.getByRole('button', { name: '#e6f7ff' }).click();
    await note.getByText('未保存').waitFor();
    await note.getByText('已保存').waitFor();
    await note.screenshot({ path: screenshotPath('note-typed') });

    await note.reload();
    await note.locator('textarea').and(note.getByPlaceholder('在此输入便签内容...')).waitFor();
    await note.waitForFunction(() => document.querySelector('.note-content')?.value === '买菜\n看电影 🎬');
    assert.equal(await note.locator('.note-header input').inputValue(), '周末计划');
    assert.match(await note.locator('.note').getAttribute('style'), /#e6f7ff|rgb\(230, 247, 255\)/, 'the chosen colour is stored too');
    // Counted in UTF-16 units, as the page counts: the emoji is two.
    assert.equal(await note.locator('.count').textContent(), '9 字符');
  });

  it('closing right after typing stores the text; an empty title is kept as untitled', async () => {
    const id = await session.control.call('add_note', { note: { title: '', content: '', bg_color: '#fff9e6' } });
    const note = await session.openPage(`note-${id}`);
    await note.getByPlaceholder('在此输入便签内容...').fill('马上关闭');
    await note.getByRole('button', { name: '关闭' }).click();
    await note.getByText('保存成功').waitFor();
    const stored = await session.control.call('get_note', { id });
    assert.equal(stored.content, '马上关闭');
    assert.equal(stored.title, '无标题便签');
    assert.equal((await session.velkora.windows())[`note-${id}`].visible, false, 'closing hides the window');
  });

  it('renames the ticked notes and deletes them after confirmation', async () => {
    const ids = [];
    for (const title of ['甲', '乙', '丙']) {
      ids.push(await session.control.call('add_note', { note: { title, content: `${title}的内容`, bg_color: '#fff9e6' } }));
    }
    const list = await session.openPage('note-management');
    const item = (title) => list.locator('.note-item', { has: list.locator('.note-item-title', { hasText: new RegExp(`^${title}$`) }) });
    await item('甲').waitFor();

    await item('甲').locator('input[type=checkbox]').check();
    await item('乙').locator('input[type=checkbox]').check();
    await list.getByRole('button', { name: '批量删除 (2)' }).waitFor();
    await list.getByRole('button', { name: '修改便签标题' }).click();
    await list.getByPlaceholder('请输入新的便签标题').fill('已改名');
    await list.getByRole('button', { name: /确\s*定/ }).click();
    await list.getByText('便签标题修改成功').waitFor();
    await list.locator('.note-item-title', { hasText: '已改名' }).nth(1).waitFor();
    assert.deepEqual((await titles(list)).filter((title) => title === '已改名').length, 2);
    const renamed = await session.control.call('get_note', { id: ids[0] });
    assert.equal(renamed.content, '甲的内容', 'renaming keeps the text');
    await list.screenshot({ path: screenshotPath('note-management-list') });

    // The two renamed notes stay ticked across the reload.
    await list.getByRole('button', { name: '批量删除 (2)' }).click();
    await list.getByText('确定要删除选中的 2 个便签吗?').waitFor();
    await list.locator('.ant-modal-confirm').getByRole('button', { name: /确\s*定/ }).click();
    await list.getByText('便签删除成功').waitFor();
    await list.getByRole('button', { name: '批量删除 (0)' }).waitFor();
    const left = (await session.control.call('get_notes', { page: 1, limit: 100 })).data.map((note) => note.id);
    assert.ok(!left.includes(ids[0]) && !left.includes(ids[1]), 'both are deleted');
    assert.ok(left.includes(ids[2]), 'the unticked note stays');
    assert.ok((await titles(list)).includes('丙'));
  });

  it('the note list follows what a note window saves, without a reload of its own', async () => {
    const id = await session.control.call('add_note', { note: { title: '购物', content: '', bg_color: '#fff9e6' } });
    const list = await session.openPage('note-management');
    const preview = list.locator('.note-item', { has: list.locator('.note-item-title', { hasText: /^购物$/ }) }).locator('.note-preview');
    await preview.filter({ hasText: '暂无内容' }).waitFor();

    const note = await session.openPage(`note-${id}`);
    const text = '牛奶、面包、鸡蛋、苹果、香蕉、西红柿、黄瓜、土豆、洋葱和大米。';
    await note.getByPlaceholder('在此输入便签内容...').fill(text);
    await note.getByText('保存成功').waitFor();
    await preview.filter({ hasText: text.slice(0, 30) }).waitFor({ timeout: 5000 });
  });
});
