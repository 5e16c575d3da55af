import { describe, expect, it } from 'vitest';
import { noteIds, rebuildSelection, tickedIds } from './selection';

describe('selection', () => {
  describe('rebuildSelection', () => {
    it.each([
      ['first load: nothing ticked', {}, [1, 2], { 1: false, 2: false }],
      ['ticked notes stay ticked', { 1: true, 2: false }, [1, 2], { 1: true, 2: false }],
      ['deleted notes drop out', { 1: true, 2: true }, [2], { 2: true }],
      ['new notes come unticked', { 1: true }, [3, 1], { 3: false, 1: true }],
    ])('%s', (_name, previous, ids, expected) => {
      expect(rebuildSelection(previous, ids)).toEqual(expected);
    });
  });

  describe('tickedIds', () => {
    it('lists the ticked ids as numbers', () => {
      expect(tickedIds({ 4: true, 5: false, 9: true })).toEqual([4, 9]);
    });
  });

  describe('noteIds', () => {
    it.each([
      [[1, 2], [1, 2]],
      [['3', 4], [3, 4]],
      [[], []],
    ])('%j → %j', (ids, expected) => {
      expect(noteIds(ids)).toEqual(expected);
    });

    it.each([['abc'], [''], [1.5], [Number.NaN], [null]])('refuses %j', (id) => {
      expect(() => noteIds([1, id])).toThrow(`无效的便签ID: ${String(id)}`);
    });
  });
});
