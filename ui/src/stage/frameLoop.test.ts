import { afterEach, describe, expect, it, vi } from 'vitest';
import { startFrameLoop } from './frameLoop';
import { FRAME_INTERVAL_MS } from './framePacing';
import { STILL } from './LAppModel';

afterEach(() => vi.useRealTimers());

describe('frameLoop', () => {
  it('asks the display for no frames while the character dozes, and for the next one when woken', () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance'] });
    const displayFrames = vi.spyOn(globalThis, 'requestAnimationFrame');
    const work = { update: vi.fn(() => STILL), draw: vi.fn(), setAsleep: vi.fn() };
    const loop = startFrameLoop(work, 1000);

    vi.advanceTimersByTime(3000);
    expect(work.setAsleep).toHaveBeenLastCalledWith(true);
    displayFrames.mockClear();
    work.update.mockClear();
    vi.advanceTimersByTime(10 * FRAME_INTERVAL_MS.asleep);
    expect(work.update).toHaveBeenCalledTimes(10);
    expect(displayFrames).not.toHaveBeenCalled();

    loop.wake();
    expect(displayFrames).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(100);
    expect(work.setAsleep).toHaveBeenLastCalledWith(false);
    loop.dispose();
  });
});
