// The stage's frame loop: updates the character as often as the pacer asks, draws only frames
// whose picture changed, and runs no frames at all while the page is hidden.
import { createPacer } from './framePacing';
import type { FrameChange } from './LAppModel';

export interface FrameWork {
  update(deltaSeconds: number): FrameChange;
  draw(): void;
  setAsleep(asleep: boolean): void;
}

export interface FrameLoop {
  // A pointer over the character, a click, a chat, speech or an event: wakes it and draws soon.
  wake(): void;
  setSleepDelay(ms: number | null): void;
  // The next frame is drawn whatever changed (the canvas was resized).
  redraw(): void;
  dispose(): void;
}

// Half a display frame: a timed wait ends a little early so that the frame it asks for still
// lands on the display frame the interval aims at.
const EARLY_MS = 8;

export function startFrameLoop(work: FrameWork, sleepDelayMs: number | null): FrameLoop {
  const pacer = createPacer(sleepDelayMs, performance.now());
  let frameRequest = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let lastUpdate = performance.now();
  let asleep = false;
  let forceDraw = true;
  let running = true;

  const requestFrame = (): void => {
    if (running && frameRequest === 0 && !document.hidden) frameRequest = requestAnimationFrame(frame);
  };
  const cancel = (): void => {
    cancelAnimationFrame(frameRequest);
    frameRequest = 0;
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };
  const frame = (): void => {
    frameRequest = 0;
    const now = performance.now();
    const change = work.update((now - lastUpdate) / 1000);
    lastUpdate = now;
    const plan = pacer.plan(now, {
      visible: !document.hidden,
      animating: change.animating,
      changePerSecond: change.changePerSecond,
      pixelsPerSecond: change.pixelsPerSecond,
      fastDueMs: change.blinkInSeconds === null ? null : change.blinkInSeconds * 1000,
    });
    if (change.visible || forceDraw) work.draw();
    forceDraw = false;
    if (plan.asleep !== asleep) {
      asleep = plan.asleep;
      work.setAsleep(asleep);
      requestFrame(); // dozing off and waking move at the full rate from the next frame
    } else if (plan.intervalMs === 0) requestFrame();
    else if (plan.intervalMs !== null) wait(plan.intervalMs, plan.mode === 'asleep');
  };
  // A dozing character's frames are a second apart and rarely drawn. Asked of the display, each
  // would keep WebKit's display link (a thread in each process) ticking for several display
  // frames, so they run straight from the timer; a drawn one shows at the page's next paint.
  const wait = (intervalMs: number, fromTimer: boolean): void => {
    timer = fromTimer
      ? setTimeout(() => ((timer = null), frame()), intervalMs)
      : setTimeout(() => ((timer = null), requestFrame()), Math.max(0, intervalMs - EARLY_MS));
  };
  const onVisibility = (): void => {
    if (document.hidden) return cancel();
    lastUpdate = performance.now();
    requestFrame();
  };
  document.addEventListener('visibilitychange', onVisibility);
  requestFrame();

  // A frame already asked for comes soon enough; one waiting out an interval is brought forward.
  const now = (): void => {
    if (timer === null) return;
    clearTimeout(timer);
    timer = null;
    requestFrame();
  };
  return {
    wake() {
      pacer.wake(performance.now());
      now();
    },
    setSleepDelay(ms) {
      pacer.setSleepDelay(ms);
      now();
    },
    redraw() {
      forceDraw = true;
      now();
    },
    dispose() {
      running = false;
      cancel();
      document.removeEventListener('visibilitychange', onVisibility);
    },
  };
}
