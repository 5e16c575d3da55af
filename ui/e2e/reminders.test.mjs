// The note manager's reminders list against the real store: listed, added, changed and cancelled
// from the page, and a note the companion writes showing up without a reload.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { screenshotPath, startSession } from './velkora.mjs';

let session;
before(async () => {
  session = await startSession();
});
after(() => session?.stop());

const inHours = (hours) => {
  const date = new Date(Date.now() + hours * 3_600_000);
  const two = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:${two(date.getMinutes())}`;
};

describe('reminders', () => {
  it('lists, adds, changes and cancels reminders', async () => {
    await session.control.call('add_reminder', { reminder: { text: '给妈妈打电话', when: `${inHours(2)}:00` } });
    const old = await session.control.call('add_reminder', { reminder: { text: '交水电费', when: `${inHours(5)}:00` } });
    await session.control.call('cancel_reminder', { id: old });
    const list = await session.openPage('note-management');
    const items = list.locator('.reminder-what');
    await items.first().waitFor();
    assert.deepEqual(await items.allTextContents(), ['给妈妈打电话', '交水电费']);
    await list.locator('.reminder-item', { hasText: '交水电费' }).getByText('已取消').waitFor();

    await list.getByRole('button', { name: '新建提醒' }).click();
    await list.getByPlaceholder('例如：给妈妈打电话').fill('开周会');
    await list.locator('.when-field input, input.when-field').fill(inHours(1));
    await list.getByRole('button', { name: /确\s*定/ }).click();
    await list.getByText('提醒已设置').waitFor();
    await list.locator('.reminder-what', { hasText: '开周会' }).waitFor();
    assert.deepEqual(await items.allTextContents(), ['开周会', '给妈妈打电话', '交水电费'], 'soonest first');

    await list.locator('.reminder-item', { hasText: '给妈妈打电话' }).getByRole('button', { name: '修改提醒' }).click();
    await list.getByPlaceholder('例如：给妈妈打电话').fill('给妈妈打视频电话');
    await list.getByRole('button', { name: /确\s*定/ }).click();
    await list.getByText('提醒已修改').waitFor();
    await list.locator('.reminder-what', { hasText: '给妈妈打视频电话' }).waitFor();
    await list.getByText('提醒已修改').waitFor({ state: 'detached' });
    await list.locator('.ant-modal').waitFor({ state: 'hidden' });
    await list.screenshot({ path: screenshotPath('note-management-reminders') });

    await list.locator('.reminder-item', { hasText: '开周会' }).getByRole('button', { name: '取消提醒' }).click();
    await list.getByText('提醒已取消').waitFor();
    const stored = await session.control.call('list_reminders');
    assert.deepEqual(stored.map((r) => [r.text, r.status]), [
      ['给妈妈打视频电话', 'pending'],
      ['交水电费', 'cancelled'],
      ['开周会', 'cancelled'],
    ]);
  });
});
