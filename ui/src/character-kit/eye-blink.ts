// Natural blinking: open for a few seconds (varied), then close, hold briefly and open again.
import type { ModelParameters } from './model-parameters';

const CLOSING_SECONDS = 0.1;
const CLOSED_SECONDS = 0.05;
const OPENING_SECONDS = 0.15;
const MEAN_INTERVAL_SECONDS = 4;

export class EyeBlink {
  private time = 0;
  private nextBlink: number;

  constructor(
    private readonly parameterIds: string[],
    private readonly random: () => number = Math.random,
  ) {
    this.nextBlink = this.interval();
  }

  getParameterIds(): string[] {
    return this.parameterIds;
  }

  updateParameters(params: ModelParameters, delta: number): void {
    this.time += delta;
    const t = this.time - this.nextBlink;
    let openness = 1;
    if (t >= 0 && t < CLOSING_SECONDS) openness = 1 - t / CLOSING_SECONDS;
    else if (t >= CLOSING_SECONDS && t < CLOSING_SECONDS + CLOSED_SECONDS) openness = 0;
    else if (t >= CLOSING_SECONDS + CLOSED_SECONDS) {
      openness = Math.min((t - CLOSING_SECONDS - CLOSED_SECONDS) / OPENING_SECONDS, 1);
      if (openness >= 1) this.nextBlink = this.time + this.interval();
    }
    for (const id of this.parameterIds) params.set(id, openness);
  }

  // Seconds until the next blink begins; 0 while one is under way.
  secondsUntilBlink(): number {
    return Math.max(0, this.nextBlink - this.time);
  }

  // Mostly a few seconds apart, now and then a quick double blink.
  private interval(): number {
    const r = this.random();
    return r < 0.12 ? 0.35 : MEAN_INTERVAL_SECONDS * (0.4 + r * 1.2);
  }
}
