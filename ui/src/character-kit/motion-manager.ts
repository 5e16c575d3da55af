// Plays motions with priorities: a higher priority replaces what plays, the old motion fading
// out while the new one fades in; a reservation keeps a slot while a motion is being chosen.
import { easeSine } from './fade';
import type { ModelParameters } from './model-parameters';
import type { Motion } from './motion';

export type MotionHandle = number;
export const INVALID_MOTION_HANDLE: MotionHandle = -1;

interface PlayingMotion {
  handle: MotionHandle;
  motion: Motion;
  startTime: number;
  endTime: number; // Infinity while a looping motion plays on
  onFinished: ((motion: Motion) => void) | undefined;
}

export class MotionManager {
  private playing: PlayingMotion[] = [];
  private time = 0;
  private nextHandle = 0;
  private currentPriority = 0;
  private reservePriority = 0;

  getCurrentPriority(): number {
    return this.currentPriority;
  }

  getReservePriority(): number {
    return this.reservePriority;
  }

  setReservePriority(priority: number): void {
    this.reservePriority = priority;
  }

  // Claims the next start for `priority`; refused while an equal or higher one plays or waits.
  reserveMotion(priority: number): boolean {
    if (priority <= this.reservePriority || priority <= this.currentPriority) return false;
    this.reservePriority = priority;
    return true;
  }

  startMotionPriority(motion: Motion, priority: number, onFinished?: (motion: Motion) => void): MotionHandle {
    if (priority === this.reservePriority) this.reservePriority = 0;
    this.currentPriority = priority;
    for (const entry of this.playing) {
      entry.endTime = Math.min(entry.endTime, this.time + entry.motion.fadeOutTime);
    }
    const handle = this.nextHandle++;
    const endTime = motion.loop ? Infinity : this.time + motion.duration;
    this.playing.push({ handle, motion, startTime: this.time, endTime, onFinished });
    return handle;
  }

  isFinished(): boolean {
    return this.playing.length === 0;
  }

  stopAllMotions(): void {
    this.playing = [];
    this.currentPriority = 0;
  }

  // Seconds until a playing motion's blink curve moves the eyes, looking `horizon` seconds ahead;
  // null when none will within it.
  secondsUntilBlinkMoves(horizon: number): number | null {
    let soonest: number | null = null;
    for (const entry of this.playing) {
      const due = entry.motion.secondsUntilBlinkMoves(this.time - entry.startTime, Math.min(horizon, entry.endTime - this.time));
      if (due !== null && (soonest === null || due < soonest)) soonest = due;
    }
    return soonest;
  }

  // Advances by `delta` seconds and applies every playing motion; true when any was applied.
  updateMotion(params: ModelParameters, delta: number): boolean {
    this.time += delta;
    const finished = this.playing.filter((entry) => this.time >= entry.endTime);
    this.playing = this.playing.filter((entry) => this.time < entry.endTime);
    for (const entry of this.playing) {
      const elapsed = this.time - entry.startTime;
      const remaining = entry.endTime - this.time;
      const fadeIn = entry.motion.fadeInTime > 0 ? easeSine(elapsed / entry.motion.fadeInTime) : 1;
      const fadeOut = entry.motion.fadeOutTime > 0 && Number.isFinite(remaining) ? easeSine(remaining / entry.motion.fadeOutTime) : 1;
      entry.motion.apply(params, elapsed, fadeIn * fadeOut, elapsed, remaining);
    }
    if (this.playing.length === 0) this.currentPriority = 0;
    for (const entry of finished) entry.onFinished?.(entry.motion);
    return this.playing.length > 0;
  }
}
