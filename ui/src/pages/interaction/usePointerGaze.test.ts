import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h } from 'vue';
import { listen } from '../../shell';
import { LOOK_AHEAD_AFTER_MS, POINTER_EVENT, usePointerGaze } from './usePointerGaze';

const lookAt = vi.fn();
vi.mock('../../shell', () => ({ listen: vi.fn() }));
vi.mock('../../stage/LAppDelegate', () => ({ LAppDelegate: { getInstance: () => ({ lookAt }) } }));
const listenMock = vi.mocked(listen);

let report: (payload: unknown) => void;
let stopped: number;

const Probe = defineComponent({
  setup() {
    usePointerGaze();
    return () => h('span');
  },
});

beforeEach(() => {
  vi.useFakeTimers();
  lookAt.mockReset();
  stopped = 0;
  listenMock.mockReset().mockImplementation((event, handler) => {
    expect(event).toBe(POINTER_EVENT);
    report = (payload) => handler({ event, payload });
    return Promise.resolve(() => (stopped += 1));
  });
});
afterEach(() => vi.useRealTimers());

describe('pointer gaze', () => {
  it('looks where the pointer is reported, ahead again once it rests, and nowhere after unmount', async () => {
    const wrapper = mount(Probe);
    await flushPromises();
    report({ x: -900, y: 40 });
    vi.advanceTimersByTime(LOOK_AHEAD_AFTER_MS - 100);
    report({ x: -800, y: 60 });
    vi.advanceTimersByTime(LOOK_AHEAD_AFTER_MS - 100);
    expect(lookAt.mock.calls).toEqual([[{ x: -900, y: 40 }], [{ x: -800, y: 60 }]]);
    vi.advanceTimersByTime(100);
    expect(lookAt).toHaveBeenLastCalledWith(null);

    report({ x: 5, y: 5 });
    wrapper.unmount();
    vi.advanceTimersByTime(LOOK_AHEAD_AFTER_MS);
    expect(lookAt).toHaveBeenLastCalledWith({ x: 5, y: 5 });
    expect(stopped).toBe(1);
  });

  it.each([[null], [{}], [{ x: '1', y: 2 }], [{ x: 1 }]])('ignores a malformed report %j', async (payload) => {
    mount(Probe);
    await flushPromises();
    report(payload);
    expect(lookAt).not.toHaveBeenCalled();
  });
});
