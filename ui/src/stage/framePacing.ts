// How often the stage draws: at the display's rate only while something moves fast, at a
// reduced rate for the slow idle movements, a few frames a second while the character dozes, and
// not at all while nobody can see it. Pure decisions; the frame loop carries them out.

// Milliseconds between frames; 0 is every display frame.
export const FRAME_INTERVAL_MS = {
  moving: 0,
  // Blinks and the idle motions' quick moves (a flick of the tail, a nod) came to a third of the
  // idle frames. At half the display's rate the lids still close and open over several frames
  // (film shows blinks at 24 a second), for half the cost.
  quick: 1000 / 30,
  // Drawing costs about the same per frame whatever moves, so the CPU follows the rate: without a
  // GPU, 60 frames a second cost about 80 % of a core. The breath and a slow sway read as smooth
  // at 8; shapes that move faster bring frames sooner (IDLE_STEP_PIXELS). A dozing character
  // only breathes, at half speed: one frame a second moves its chest by about a pixel.
  idle: 1000 / 8,
  asleep: 1000,
} as const;

// A parameter moving faster than this share of its range per second counts as fast: a blink
// (the whole range in 0.1 s) does, the breath (about one range in 3 s) does not.
export const FAST_CHANGE_PER_SECOND = 3;

// The largest step, in screen pixels, a shape may take from one idle frame to the next: faster
// shapes bring the next frame sooner, up to the quick rate. Ears, hair and tail often swing at
// 30–80 px a second, and an idle motion raises a hand to the chest at up to 650, while their
// parameters move slowly for their ranges: at 8 frames a second they jumped by up to 75 px.
export const IDLE_STEP_PIXELS = 3;

// A picture whose shapes all moved less than this many screen pixels since the last drawn one,
// and whose drawables all faded by less than this share, would not look different, so it is not
// drawn. Half-pixel steps read as smooth motion with filtered textures; a dozing character only
// breathes, and its slow breath looks as calm in whole pixels, with half the frames.
export const VISIBLE_PIXELS = { awake: 0.5, dozing: 1 } as const;

// Dozing off swings ears, hair and tail. While a shape still moves faster than this they settle at
// the idle rate: a frame a second would show them jump by tens of pixels. The dozing breath moves
// the chest by about a pixel a second.
export const SETTLED_PIXELS_PER_SECOND = 3;
export const VISIBLE_OPACITY_CHANGE = 0.02;

export const DEFAULT_SLEEP_DELAY_SECONDS = 300;

export interface StageSignals {
  visible: boolean;
  // Something the character does on purpose: a motion or expression fade, a drag, a tap reaction,
  // speech, dozing off or waking; drawn at the display's rate.
  animating: boolean;
  // The largest change of any parameter since the last update, as a share of its range per second.
  changePerSecond: number;
  // The largest shift of any drawn shape since the last drawn picture, screen pixels per second.
  pixelsPerSecond: number;
  // Milliseconds until something the character does on its own schedule starts moving fast (the
  // next blink), 0 while it is under way; null: nothing due. A frame at the reduced rate would
  // catch it late, half done.
  fastDueMs: number | null;
  // Milliseconds since the last pointer over the character, click, chat, speech or event.
  quietMs: number;
  // null: never dozes.
  sleepDelayMs: number | null;
}

export type StageMode = 'hidden' | 'moving' | 'quick' | 'idle' | 'settling' | 'asleep';

export interface FramePlan {
  mode: StageMode;
  asleep: boolean;
  // null: no frames until the page is shown again.
  intervalMs: number | null;
}

export function isAsleep(quietMs: number, sleepDelayMs: number | null): boolean {
  return sleepDelayMs !== null && quietMs >= sleepDelayMs;
}

export function planFrames(signals: StageSignals): FramePlan {
  const asleep = isAsleep(signals.quietMs, signals.sleepDelayMs);
  if (!signals.visible) return { mode: 'hidden', asleep, intervalMs: null };
  if (signals.animating) return { mode: 'moving', asleep, intervalMs: FRAME_INTERVAL_MS.moving };
  const due = signals.fastDueMs ?? Infinity;
  if (due === 0 || signals.changePerSecond > FAST_CHANGE_PER_SECOND) return { mode: 'quick', asleep, intervalMs: FRAME_INTERVAL_MS.quick };
  const idleMs = idleInterval(signals.pixelsPerSecond);
  if (asleep && signals.pixelsPerSecond > SETTLED_PIXELS_PER_SECOND) return { mode: 'settling', asleep, intervalMs: Math.min(idleMs, due) };
  if (asleep) return { mode: 'asleep', asleep, intervalMs: Math.min(FRAME_INTERVAL_MS.asleep, due) };
  return { mode: 'idle', asleep, intervalMs: Math.min(idleMs, due) };
}

// The idle rate, or sooner while some shape would step further than IDLE_STEP_PIXELS.
function idleInterval(pixelsPerSecond: number): number {
  const stepMs = pixelsPerSecond > 0 ? (1000 * IDLE_STEP_PIXELS) / pixelsPerSecond : Infinity;
  return Math.min(FRAME_INTERVAL_MS.idle, Math.max(FRAME_INTERVAL_MS.quick, stepMs));
}

export type FrameSignals = Pick<StageSignals, 'visible' | 'animating' | 'changePerSecond' | 'pixelsPerSecond' | 'fastDueMs'>;

export interface Pacer {
  // A pointer over the character, a click, a chat, speech or an incoming event at `at` ms.
  wake(at: number): void;
  setSleepDelay(ms: number | null): void;
  plan(at: number, frame: FrameSignals): FramePlan;
}

// Keeps the time of the last wake signal, so that the quiet time decides when the character dozes.
export function createPacer(sleepDelay: number | null, startedAt: number): Pacer {
  let lastWake = startedAt;
  let delay = sleepDelay;
  return {
    wake: (at) => (lastWake = Math.max(lastWake, at)),
    setSleepDelay: (ms) => (delay = ms),
    plan: (at, frame) => planFrames({ ...frame, quietMs: at - lastWake, sleepDelayMs: delay }),
  };
}

// The stored sleep delay: missing (an older record) means the default, 0 means never.
export function sleepDelayMs(storedSeconds: number | null | undefined): number | null {
  const seconds = storedSeconds ?? DEFAULT_SLEEP_DELAY_SECONDS;
  return seconds > 0 ? seconds * 1000 : null;
}

// Whether a picture would differ visibly from the last drawn one: the largest change of any value
// as a share of its range (ranges of zero width never change).
export function largestChange(previous: ArrayLike<number>, current: ArrayLike<number>, minimums: ArrayLike<number>, maximums: ArrayLike<number>): number {
  let largest = 0;
  for (let i = 0; i < current.length; i += 1) {
    const range = maximums[i]! - minimums[i]!;
    if (range <= 0) continue;
    const change = Math.abs(current[i]! - previous[i]!) / range;
    if (change > largest) largest = change;
  }
  return largest;
}
