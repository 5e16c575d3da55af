// The page API over the desktop shell's message handler (the web shell has its own tests).
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { CommandMessage } from './transport';

type Answer = (message: CommandMessage) => Promise<unknown>;

let answer: Answer;
let posted: CommandMessage[];

beforeEach(() => {
  vi.resetModules();
  posted = [];
  answer = () => Promise.resolve(null);
  window.webkit = {
    messageHandlers: {
      velkora: {
        postMessage(message) {
          posted.push(message);
          return answer(message);
        },
      },
    },
  };
});

afterEach(() => {
  delete window.webkit;
  delete window.__velkoraEmit;
});

describe('desktop shell', () => {
  it('posts each command with its arguments and resolves with the result', async () => {
    const { invoke } = await import('./index');
    answer = (message) => Promise.resolve({ echoed: message.args });
    await expect(invoke('get_notes', { page: 1, limit: 10 })).resolves.toEqual({ echoed: { page: 1, limit: 10 } });
    await expect(invoke('get_settings')).resolves.toEqual({ echoed: {} });
    expect(posted).toEqual([
      { cmd: 'get_notes', args: { page: 1, limit: 10 } },
      { cmd: 'get_settings', args: {} },
    ]);
  });

  it.each([
    ['a string', 'Note not found'],
    ['an Error', new Error('Note not found')],
  ])('rejects with the error text when the native side rejects with %s', async (_name, reason) => {
    const { invoke } = await import('./index');
    answer = () => Promise.reject(reason);
    await expect(invoke('delete_note', { id: 3 })).rejects.toBe('Note not found');
  });

  it('delivers events pushed through __velkoraEmit to listeners until they stop', async () => {
    const { listen } = await import('./index');
    const seen: unknown[] = [];
    const stop = await listen<{ id: number }>('note-added', (message) => seen.push(message));
    await listen('note-added', ({ payload }) => seen.push(payload));

    window.__velkoraEmit?.('note-added', { id: 1 });
    stop();
    window.__velkoraEmit?.('note-added', { id: 2 });
    window.__velkoraEmit?.('unheard', 3);
    expect(seen).toEqual([{ event: 'note-added', payload: { id: 1 } }, { id: 1 }, { id: 2 }]);
  });

  it.each([
    ['startDragging', 'window:start_dragging'],
    ['minimize', 'window:minimize'],
    ['maximize', 'window:maximize'],
    ['unmaximize', 'window:unmaximize'],
    ['close', 'window:close'],
  ] as const)('currentWindow().%s sends %s', async (method, cmd) => {
    const { currentWindow } = await import('./index');
    await expect(currentWindow()[method]()).resolves.toBeUndefined();
    expect(posted).toEqual([{ cmd, args: {} }]);
  });

  it.each([
    [true, true],
    [false, false],
  ])('isMaximized() reads %s', async (reply, expected) => {
    const { currentWindow } = await import('./index');
    answer = () => Promise.resolve(reply);
    await expect(currentWindow().isMaximized()).resolves.toBe(expected);
    expect(posted).toEqual([{ cmd: 'window:is_maximized', args: {} }]);
  });

  it('names the window by the first segment of the page path', async () => {
    const { currentWindow } = await import('./index');
    window.history.replaceState(null, '', '/settings/index.html?view=general');
    expect(currentWindow().label).toBe('settings');
  });
});
