import { describe, expect, it } from 'vitest';
import { Matrix44 } from './matrix44';

function scaleThenMove(scale: number, x: number, y: number): Matrix44 {
  const m = new Matrix44();
  m.scale(scale, scale);
  m.translate(x, y);
  return m;
}

describe('Matrix44', () => {
  it('multiplies so that the right factor applies to a point first', () => {
    const view = scaleThenMove(2, 10, 0);
    const model = scaleThenMove(3, 0, 1);
    view.multiplyByMatrix(model);
    // (x * 3) * 2 + 10, (y * 3 + 1) * 2
    expect([view.transformX(1), view.transformY(1)]).toEqual([16, 8]);
    // Products in turn start from the result, not from a copy kept by an earlier one.
    view.multiplyByMatrix(scaleThenMove(0.5, 0, 0));
    expect([view.transformX(2), view.transformY(2)]).toEqual([16, 8]);
  });

  it.each([
    ['sixteen values', Array.from({ length: 16 }, (_, i) => i), Array.from({ length: 16 }, (_, i) => i)],
    ['more than sixteen: the rest is ignored', Array.from({ length: 20 }, (_, i) => i + 1), Array.from({ length: 16 }, (_, i) => i + 1)],
    ['fewer: the rest is kept', [5, 0, 0, 0, 0, 6], [5, 0, 0, 0, 0, 6, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]],
  ])('takes %s', (_, values, expected) => {
    const m = new Matrix44();
    m.setMatrix(values);
    expect(Array.from(m.getArray())).toEqual(expected);
  });
});
