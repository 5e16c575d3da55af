import { describe, expect, it } from 'vitest';
import { elementRects, onPage, sameRegion, solidRects, type AlphaMask } from './inputRegion';

// A mask from rows written top first ('#' solid), stored bottom-up as WebGL reads it.
function mask(rows: string[]): AlphaMask {
  const height = rows.length;
  const width = rows[0].length;
  const alpha = new Uint8Array(width * height);
  rows.forEach((row, top) => {
    for (let x = 0; x < width; x++) alpha[(height - 1 - top) * width + x] = row[x] === '#' ? 255 : row[x] === '.' ? 0 : 5;
  });
  return { alpha, width, height, scale: 1 };
}

describe('inputRegion', () => {
  describe('solidRects', () => {
    it.each([
      ['nothing drawn', ['....', '....'], 1, []],
      ['faint pixels stay empty', ['::::', '::::'], 1, []],
      ['one pixel, top left', ['#...', '....'], 1, [{ x: 0, y: 0, width: 1, height: 1 }]],
      ['a block joins its rows', ['.##.', '.##.', '....'], 1, [{ x: 1, y: 0, width: 2, height: 2 }]],
      [
        'a head over wider shoulders',
        ['.##.', '####'],
        1,
        [
          { x: 1, y: 0, width: 2, height: 1 },
          { x: 0, y: 1, width: 4, height: 1 },
        ],
      ],
      [
        'a run from the same column but of another width starts anew',
        ['##..', '###.'],
        1,
        [
          { x: 0, y: 0, width: 2, height: 1 },
          { x: 0, y: 1, width: 3, height: 1 },
        ],
      ],
      ['an empty row ends a run', ['#.', '..', '#.'], 1, [{ x: 0, y: 0, width: 1, height: 1 }, { x: 0, y: 2, width: 1, height: 1 }]],
      ['two runs in one row', ['#..#'], 1, [{ x: 0, y: 0, width: 1, height: 1 }, { x: 3, y: 0, width: 1, height: 1 }]],
      ['a cell is solid when any pixel is', ['....', '...#', '....'], 2, [{ x: 2, y: 0, width: 2, height: 2 }]],
      ['cells past the edge are cut to the mask', ['...', '...', '..#'], 2, [{ x: 2, y: 2, width: 1, height: 1 }]],
    ])('%s', (_name, rows, cell, expected) => {
      const rects = solidRects(mask(rows), cell);
      expect(rects.sort((a, b) => a.y - b.y || a.x - b.x)).toEqual(expected);
    });
  });

  describe('onPage', () => {
    it('scales device pixels to CSS pixels and widens to whole pixels', () => {
      const m = mask(['....', '....']);
      expect(onPage([{ x: 1, y: 1, width: 1, height: 1 }], { left: 10.5, top: 200, width: 2, height: 1 }, m)).toEqual([
        { x: 11, y: 200, width: 1, height: 1 },
      ]);
    });
  });

  describe('elementRects', () => {
    it('leaves out elements that show nothing', () => {
      const box = (left: number, top: number, width: number, height: number) =>
        ({ getBoundingClientRect: () => ({ left, top, right: left + width, bottom: top + height, width, height }) }) as unknown as Element;
      expect(elementRects([box(1.5, 2, 10, 5), box(0, 0, 0, 0)])).toEqual([{ x: 1, y: 2, width: 11, height: 5 }]);
    });
  });

  describe('sameRegion', () => {
    it('compares every rectangle', () => {
      const r = [{ x: 1, y: 2, width: 3, height: 4 }];
      expect(sameRegion(null, r)).toBe(false);
      expect(sameRegion(r, [{ ...r[0] }])).toBe(true);
      expect(sameRegion(r, [{ ...r[0], height: 5 }])).toBe(false);
      expect(sameRegion(r, [])).toBe(false);
    });
  });
});
