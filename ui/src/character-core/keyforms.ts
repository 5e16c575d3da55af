// Blending weights of keyforms laid out over one or two parameters.
import type { KeyAxis } from './rig-format';

// The lower of the two keys a value falls between (the last key at or past it).
function keyIndex(keys: readonly number[], value: number): number {
  const last = keys.length - 1;
  if (last === 0 || value <= keys[0]!) return 0;
  if (value >= keys[last]!) return last;
  let index = 0;
  while (index + 1 < last && value >= keys[index + 1]!) index += 1;
  return index;
}

// The share of the next key, 0 at or outside the ends.
function keyShare(keys: readonly number[], index: number, value: number): number {
  if (index >= keys.length - 1 || value <= keys[0]!) return 0;
  return (value - keys[index]!) / (keys[index + 1]! - keys[index]!);
}

// The forms that take part at some parameter values and their weights, summing to 1. One is
// kept per model and filled again for each blend: the rig blends every deformer and drawable
// each frame, and fresh lists made most of the garbage a frame left.
export class FormWeights {
  readonly forms: Int32Array;
  readonly weights: Float64Array;
  count = 0;

  // Room for blends over up to `axes` axes.
  constructor(axes: number) {
    this.forms = new Int32Array(2 ** axes);
    this.weights = new Float64Array(2 ** axes);
  }
}

// Fills `into` with the forms that take part at the given parameter values.
export function formWeights(axes: readonly KeyAxis[], valueOf: (parameter: string) => number, into: FormWeights): FormWeights {
  const { forms, weights } = into;
  forms[0] = 0;
  weights[0] = 1;
  let count = 1;
  let stride = 1;
  for (const axis of axes) {
    const value = valueOf(axis.parameter);
    const index = keyIndex(axis.keys, value);
    const t = keyShare(axis.keys, index, value);
    // Each form splits in two between keys; from the back, so that no entry is overwritten unread.
    for (let i = count - 1; i >= 0; i -= 1) {
      const form = forms[i]!;
      const weight = weights[i]!;
      const at = t > 0 ? i * 2 : i;
      forms[at] = form + index * stride;
      weights[at] = weight * (1 - t);
      if (t > 0) {
        forms[at + 1] = form + (index + 1) * stride;
        weights[at + 1] = weight * t;
      }
    }
    if (t > 0) count *= 2;
    count = dropEmpty(forms, weights, count);
    stride *= axis.keys.length;
  }
  into.count = count;
  return into;
}

function dropEmpty(forms: Int32Array, weights: Float64Array, count: number): number {
  let kept = 0;
  for (let i = 0; i < count; i += 1) {
    if (!(weights[i]! > 0)) continue;
    forms[kept] = forms[i]!;
    weights[kept] = weights[i]!;
    kept += 1;
  }
  return kept;
}
