import { enableAutoUnmount, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import type { ListenSignal } from '../../app/voiceApi';
import { usePushToTalk } from './usePushToTalk';

enableAutoUnmount(afterEach);

let sent: ListenSignal[];
let pressed: number;

function mountTalk(signal = async (type: ListenSignal): Promise<unknown> => sent.push(type)) {
  let talk!: ReturnType<typeof usePushToTalk>;
  const Host = defineComponent({
    setup() {
      talk = usePushToTalk(() => (pressed += 1), signal);
      return () => h('div', [h('textarea'), h('input'), h('div', { contenteditable: 'true' }), h('button')]);
    },
  });
  const wrapper = mount(Host, { attachTo: document.body });
  return { wrapper, talk: () => talk };
}

function key(type: 'keydown' | 'keyup', target: EventTarget, init: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent(type, { code: 'Space', key: ' ', bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

beforeEach(() => {
  sent = [];
  pressed = 0;
});

describe('usePushToTalk', () => {
  it('listens while Space is held: one start however long the key repeats, one stop', () => {
    const { wrapper } = mountTalk();
    const down = key('keydown', wrapper.find('button').element);
    expect(down.defaultPrevented).toBe(true);
    key('keydown', document.body, { repeat: true });
    key('keydown', document.body, { repeat: true });
    key('keyup', document.body);
    key('keyup', document.body);
    expect(sent).toEqual(['listen_start', 'listen_stop']);
    expect(pressed).toBe(1);
  });

  it.each([
    ['textarea', {}],
    ['input', {}],
    ['[contenteditable]', {}],
    ['button', { ctrlKey: true }],
    ['button', { shiftKey: true }],
    ['button', { code: 'Enter', key: 'Enter' }],
    ['button', { code: 'KeyA', key: ' ' }],
  ])('ignores Space typed in %s or with %o', (selector, init) => {
    const { wrapper } = mountTalk();
    const down = key('keydown', wrapper.find(selector).element, init);
    key('keyup', wrapper.find(selector).element, init);
    expect(sent).toEqual([]);
    expect(down.defaultPrevented).toBe(false);
  });

  it('stops when the key comes up in a field focused meanwhile, or the window loses focus', () => {
    const { wrapper } = mountTalk();
    key('keydown', document.body);
    key('keyup', wrapper.find('textarea').element);
    key('keydown', document.body);
    window.dispatchEvent(new Event('blur'));
    key('keyup', document.body);
    expect(sent).toEqual(['listen_start', 'listen_stop', 'listen_start', 'listen_stop']);
  });

  it('the button and the key share one hold; unmounting while held stops listening', () => {
    const { wrapper, talk } = mountTalk();
    talk().press();
    key('keydown', document.body);
    expect(talk().holding.value).toBe(true);
    talk().release();
    talk().release();
    talk().press();
    wrapper.unmount();
    key('keydown', document.body);
    expect(sent).toEqual(['listen_start', 'listen_stop', 'listen_start', 'listen_stop']);
  });

  it('a signal the core cannot send is logged, not thrown', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    mountTalk(() => Promise.reject(new Error('未连接')));
    key('keydown', document.body);
    await Promise.resolve();
    await Promise.resolve();
    expect(error).toHaveBeenCalledWith('listen_start not sent to the companion service:', expect.any(Error));
  });
});
