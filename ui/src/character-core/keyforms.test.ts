import { describe, expect, it } from 'vitest';
import { rotatePoint, warpPoint } from './deformers';
import { FormWeights, formWeights } from './keyforms';

describe('keyforms', () => {
  describe('formWeights', () => {
    const listed = (weights: FormWeights) =>
      Array.from({ length: weights.count }, (_, i) => ({ form: weights.forms[i], weight: weights.weights[i] })).sort((a, b) => a.form! - b.form!);

    it.each([
      ['below the first key', -40, [{ form: 0, weight: 1 }]],
      ['at the first key', -30, [{ form: 0, weight: 1 }]],
      ['between keys', -15, [{ form: 0, weight: 0.5 }, { form: 1, weight: 0.5 }]],
      ['at a middle key', 0, [{ form: 1, weight: 1 }]],
      ['above the last key', 99, [{ form: 2, weight: 1 }]],
    ])('one axis, %s', (_name, value, expected) => {
      expect(listed(formWeights([{ parameter: 'X', keys: [-30, 0, 30] }], () => value, new FormWeights(1)))).toEqual(expected);
    });

    const axes = [
      { parameter: 'X', keys: [-30, 0, 30] },
      { parameter: 'Y', keys: [0, 1] },
    ];
    it.each([
      ['at a key of both', { X: 30, Y: 1 }, [{ form: 5, weight: 1 }]],
      ['between keys of the first', { X: 15, Y: 0 }, [{ form: 1, weight: 0.5 }, { form: 2, weight: 0.5 }]],
      [
        'between keys of both: bilinear',
        { X: -15, Y: 0.25 },
        [
          { form: 0, weight: 0.375 },
          { form: 1, weight: 0.375 },
          { form: 3, weight: 0.125 },
          { form: 4, weight: 0.125 },
        ],
      ],
    ])('two axes, %s', (_name, values, expected) => {
      expect(listed(formWeights(axes, (id) => values[id as 'X' | 'Y'], new FormWeights(2)))).toEqual(expected);
    });

    it('fills the same weights again without keeping what the blend before left', () => {
      const weights = new FormWeights(2);
      formWeights(axes, () => 0.5, weights);
      expect(listed(formWeights([], () => 0, weights))).toEqual([{ form: 0, weight: 1 }]);
      expect(listed(formWeights(axes, (id) => (id === 'X' ? 30 : 0), weights))).toEqual([{ form: 2, weight: 1 }]);
    });
  });

  describe('warpPoint', () => {
    // A 1 × 1 lattice over (0, 0)–(10, 10) whose right edge is pushed 10 further right.
    const lattice = Float32Array.from([0, 0, 20, 0, 0, 10, 20, 10]);
    it.each([
      ['a corner', [0, 10], [0, 10]],
      ['the far corner', [10, 10], [20, 10]],
      ['the centre', [5, 5], [10, 5]],
      ['outside, extended linearly', [15, 5], [30, 5]],
    ])('maps %s', (_name, [x, y], expected) => {
      const out = new Float32Array(2);
      warpPoint([0, 0, 10, 10], 1, 1, lattice, x!, y!, out, 0);
      expect([...out]).toEqual(expected);
    });
  });

  describe('rotatePoint', () => {
    it('turns clockwise on screen (y down) about the pivot, then moves the pivot', () => {
      const out = new Float32Array(2);
      rotatePoint(0, 0, 90, 5, 0, 1, 10, 0, out, 0);
      expect(out[0]).toBeCloseTo(5);
      expect(out[1]).toBeCloseTo(10);
    });
  });
});
