import { describe, expect, it } from 'vitest';
import { curveValue, decodeSegments } from './motion-curve';

function curve(flat: number[]) {
  const decoded = decodeSegments(flat);
  if (!decoded.ok) throw new Error(decoded.error);
  return decoded.segments;
}

describe('motion-curve', () => {
  describe('curveValue', () => {
    // One segment from (0, 0) to (1, 10) of each type, read at its start, middle and end.
    it.each([
      ['linear', [0, 0, 0, 1, 10], [0, 5, 10]],
      ['stepped holds the start', [0, 0, 2, 1, 10], [0, 0, 0]],
      ['inverse stepped takes the end', [0, 0, 3, 1, 10], [10, 10, 10]],
      ['bezier with flat handles eases', [0, 0, 1, 1 / 3, 0, 2 / 3, 10, 1, 10], [0, 5, 10]],
      ['bezier with straight handles is linear', [0, 0, 1, 1 / 3, 10 / 3, 2 / 3, 20 / 3, 1, 10], [0, 5, 10]],
    ])('%s', (_name, flat, [atStart, atMiddle, atEnd]) => {
      const segments = curve(flat);
      for (const restricted of [true, false]) {
        expect(curveValue(segments, 0, restricted)).toBeCloseTo(atStart!, 4);
        expect(curveValue(segments, 0.5, restricted)).toBeCloseTo(atMiddle!, 4);
        expect(curveValue(segments, 1, restricted)).toBeCloseTo(atEnd!, 4);
      }
    });

    it('eases slowly near the ends of a flat-handled bezier', () => {
      const value = curveValue(curve([0, 0, 1, 1 / 3, 0, 2 / 3, 10, 1, 10]), 0.1, false);
      expect(value).toBeGreaterThan(0);
      expect(value).toBeLessThan(1);
    });

    it('picks the segment that holds the time and holds the ends outside the curve', () => {
      const segments = curve([0, 0, 0, 1, 10, 0, 2, 0]);
      expect(curveValue(segments, 1.5, true)).toBeCloseTo(5);
      expect(curveValue(segments, -1, true)).toBe(0);
      expect(curveValue(segments, 5, true)).toBe(0);
    });

    it('solves a bezier whose handles bunch time toward its end by time, unless restricted', () => {
      const segments = curve([0, 0, 1, 0.9, 3, 0.95, 7, 1, 10]);
      expect(curveValue(segments, 0.5, false)).toBeLessThan(curveValue(segments, 0.5, true));
    });
  });

  describe('decodeSegments', () => {
    it.each([
      ['no first point', [0], 'first point'],
      ['an unknown type', [0, 0, 7, 1, 1], 'unknown segment type'],
      ['a bezier cut short', [0, 0, 1, 0.3, 0, 0.6], 'cut short'],
    ])('refuses %s', (_name, flat, message) => {
      const decoded = decodeSegments(flat);
      expect(decoded.ok).toBe(false);
      if (!decoded.ok) expect(decoded.error).toContain(message);
    });
  });
});
