// Blending weights of keyforms laid out over one or two parameters.
import type { KeyAxis } from './rig-format';

export interface FormWeight {
  form: number;
  weight: number;
}

// Where a value falls between the keys of one axis: the lower key index and the share of the next.
export function keySpan(keys: readonly number[], value: number): { index: number; t: number } {
  const last = keys.length - 1;
  if (last === 0 || value <= keys[0]!) return { index: 0, t: 0 };
  if (value >= keys[last]!) return { index: last, t: 0 };
  let index = 0;
  while (index + 1 < last && value >= keys[index + 1]!) index += 1;
  return { index, t: (value - keys[index]!) / (keys[index + 1]! - keys[index]!) };
}

// The forms that take part at the given parameter values, with weights summing to 1.
export function formWeights(axes: readonly KeyAxis[], valueOf: (parameter: string) => number): FormWeight[] {
  let weights: FormWeight[] = [{ form: 0, weight: 1 }];
  let stride = 1;
  for (const axis of axes) {
    const { index, t } = keySpan(axis.keys, valueOf(axis.parameter));
    const next: FormWeight[] = [];
    for (const { form, weight } of weights) {
      next.push({ form: form + index * stride, weight: weight * (1 - t) });
      if (t > 0) next.push({ form: form + (index + 1) * stride, weight: weight * t });
    }
    weights = next.filter((entry) => entry.weight > 0);
    stride *= axis.keys.length;
  }
  return weights;
}
