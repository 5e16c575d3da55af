import { describe, expect, it } from 'vitest';
import { EyeBlink } from './eye-blink';
import type { ModelParameters } from './model-parameters';

describe('EyeBlink', () => {
  // The stage's frame pacing wakes for the start of a blink and draws it whole at the full rate,
  // from what secondsUntilBlink says: when the next one begins, and 0 all through one.
  it('says when the next blink begins, 0 from its first moment to its last, and the next one after', () => {
    let openness = 1;
    const params = { set: (_id: string, value: number) => (openness = value) } as unknown as ModelParameters;
    const blink = new EyeBlink(['ParamEyeLOpen'], () => 0.5); // 4 s apart
    const seen: [number, number][] = [];
    for (const step of [3.9, 0.1, 0.05, 0.05, 0.1, 0.11, 0.01]) {
      blink.updateParameters(params, step);
      seen.push([Number(blink.secondsUntilBlink().toFixed(2)), Number(openness.toFixed(2))]);
    }
    expect(seen).toEqual([
      [0.1, 1], // open, the blink 0.1 s away
      [0, 1], // it begins now
      [0, 0.5], // closing
      [0, 0], // closed, held
      [0, 0.33], // opening
      [4, 1], // open again: the next one 4 s away
      [3.99, 1],
    ]);
  });
});
