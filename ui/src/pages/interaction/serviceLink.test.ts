import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import { invoke, listen } from '../../shell';
import { NOTICE_DELAY_MS, useServiceLink } from './serviceLink';

vi.mock('../../shell', () => ({ invoke: vi.fn(), listen: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const listenMock = vi.mocked(listen);

type Handler = (message: { event: string; payload: unknown }) => void;
let handlers: Record<string, Handler>;
let stopped: string[];
const hooks = { showText: vi.fn(), playAudio: vi.fn() };

// A component that uses the link and shows whether it is down.
const Probe = defineComponent({
  setup() {
    const { down } = useServiceLink(hooks);
    return () => h('span', down.value ? 'down' : 'up');
  },
});

function announce(connected: boolean) {
  handlers['ws-link']({ event: 'ws-link', payload: { connected } });
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  handlers = {};
  stopped = [];
  hooks.showText.mockReset();
  listenMock.mockReset().mockImplementation((event, handler) => {
    handlers[event] = handler as Handler;
    return Promise.resolve(() => stopped.push(event));
  });
  invokeMock.mockReset().mockResolvedValue(true);
});
afterEach(() => vi.useRealTimers());

describe('serviceLink', () => {
  it('never asks the core to connect: it listens for events and asks for the state once', async () => {
    const wrapper = mount(Probe);
    await flushPromises();
    expect(invokeMock.mock.calls).toEqual([['ws_is_connected']]);
    handlers['ws-event']({ event: 'ws-event', payload: { type: 'assistant_text', text: '你好' } });
    expect(hooks.showText).toHaveBeenCalledWith('你好');
    wrapper.unmount();
    expect(stopped.sort()).toEqual(['ws-event', 'ws-link']);
  });

  it.each([
    ['the first answer', async () => invokeMock.mockResolvedValue(false)],
    ['an announcement', async () => {}],
  ])('shows a link that stays down for the delay, from %s, and hides it once up', async (_name, arrange) => {
    await arrange();
    const wrapper = mount(Probe);
    await flushPromises();
    announce(false);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS - 1);
    expect(wrapper.text()).toBe('up');
    await vi.advanceTimersByTimeAsync(1);
    expect(wrapper.text()).toBe('down');
    announce(true);
    await flushPromises();
    expect(wrapper.text()).toBe('up');
  });

  it('shows nothing for a drop that heals within the delay', async () => {
    const wrapper = mount(Probe);
    await flushPromises();
    announce(false);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS / 2);
    announce(true);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS * 2);
    expect(wrapper.text()).toBe('up');
  });

  it('lets an announcement win over a late first answer', async () => {
    let answer!: (connected: boolean) => void;
    invokeMock.mockReturnValue(new Promise((resolve) => (answer = resolve as never)) as never);
    const wrapper = mount(Probe);
    await flushPromises();
    announce(false);
    answer(true);
    await vi.advanceTimersByTimeAsync(NOTICE_DELAY_MS);
    expect(wrapper.text()).toBe('down');
  });
});
