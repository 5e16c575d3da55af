import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMemoryHistory, createRouter } from 'vue-router';
import { invoke } from '../../shell';
import Note from './Note.vue';

const windowOperations = { close: vi.fn(() => Promise.resolve()), minimize: vi.fn(), maximize: vi.fn(), unmaximize: vi.fn() };
vi.mock('../../shell', () => ({ invoke: vi.fn(), currentWindow: () => windowOperations }));
const invokeMock = vi.mocked(invoke);

const stored = { id: 5, title: '无标题便签', content: '旧内容', bg_color: '#e6f7ff', created_at: null, updated_at: null };
let wrapper: VueWrapper;

async function open(address: string) {
  const router = createRouter({ history: createMemoryHistory(), routes: [{ path: '/note', component: Note }] });
  await router.push(address);
  wrapper = mount(Note, { global: { plugins: [router] }, attachTo: document.body });
  await flushPromises();
}

const updates = () => invokeMock.mock.calls.filter(([cmd]) => cmd === 'update_note');
const status = () => wrapper.find('.status').text();
const textarea = () => wrapper.find('textarea');

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  invokeMock.mockReset().mockImplementation(((cmd: string) =>
    Promise.resolve(cmd === 'get_note' ? { ...stored } : null)) as never);
  windowOperations.close.mockClear();
});

afterEach(() => {
  wrapper.unmount();
  vi.useRealTimers();
});

describe('Note', () => {
  it('shows the loaded note without counting it as an edit', async () => {
    await open('/note?id=5');
    expect(invokeMock).toHaveBeenCalledWith('get_note', { id: 5 });
    expect((wrapper.find('.note-header input').element as HTMLInputElement).value).toBe('');
    expect(textarea().element.value).toBe('旧内容');
    expect(wrapper.find('.note').attributes('style')).toContain('#e6f7ff');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(updates()).toEqual([]);
    expect(status()).toBe('已保存');
  });

  it('saves once, 2000 ms after the last keystroke', async () => {
    await open('/note?id=5');
    await textarea().setValue('新');
    expect(status()).toBe('未保存');
    await vi.advanceTimersByTimeAsync(1500);
    await textarea().setValue('新内容');
    await vi.advanceTimersByTimeAsync(1999);
    expect(updates()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(updates()).toEqual([
      ['update_note', { id: 5, note: { title: '无标题便签', content: '新内容', bg_color: '#e6f7ff' } }],
    ]);
    expect(status()).toBe('已保存');
  });

  it('stores a chosen colour with the next autosave', async () => {
    await open('/note?id=5');
    await wrapper.find('button[aria-label="选择背景颜色"]').trigger('click');
    await vi.advanceTimersByTimeAsync(500);
    (document.querySelector('button[aria-label="#f5e6ff"]') as HTMLButtonElement).click();
    await flushPromises();
    expect(status()).toBe('未保存');
    await vi.advanceTimersByTimeAsync(2000);
    expect(updates()).toEqual([['update_note', { id: 5, note: { title: '无标题便签', content: '旧内容', bg_color: '#f5e6ff' } }]]);
  });

  it('saves typed text on close before the window closes, and not again later', async () => {
    await open('/note?id=5');
    await textarea().setValue('刚输入的');
    await wrapper.find('button[aria-label="关闭"]').trigger('click');
    await flushPromises();
    expect(updates()).toHaveLength(1);
    expect(updates()[0][1]).toMatchObject({ note: { content: '刚输入的' } });
    expect(windowOperations.close).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(5000);
    expect(updates()).toHaveLength(1);
  });

  it.each([['/note'], ['/note?id=abc']])('at %s loads nothing and refuses to save', async (address) => {
    await open(address);
    expect(invokeMock).not.toHaveBeenCalled();
    await wrapper.find('button[aria-label="保存"]').trigger('click');
    await flushPromises();
    expect(updates()).toEqual([]);
    expect(document.body.textContent).toContain('无效的便签ID');
  });

  it('keeps "未保存" when the save fails', async () => {
    await open('/note?id=5');
    invokeMock.mockImplementation(((cmd: string) => (cmd === 'update_note' ? Promise.reject('disk full') : Promise.resolve(null))) as never);
    await textarea().setValue('x');
    await vi.advanceTimersByTimeAsync(2000);
    expect(status()).toBe('未保存');
    expect(document.body.textContent).toContain('保存失败');
  });
});
