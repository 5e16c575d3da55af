import { beforeAll, describe, expect, it } from 'vitest';
import { noteDate, notePreview, parseStoredTime } from './noteText';

beforeAll(() => {
  // Dates show in the user's time zone; this one makes the expected texts fixed.
  process.env.TZ = 'Asia/Shanghai';
});

describe('noteText', () => {
  describe('notePreview', () => {
    const thirty = '一二三四五六七八九十'.repeat(3);
    it.each([
      ['empty', '', '暂无内容'],
      ['null', null, '暂无内容'],
      ['short', '买牛奶', '买牛奶'],
      ['exactly 30', thirty, thirty],
      ['31', `${thirty}多`, `${thirty}...`],
      ['an emoji at the cut stays whole', `${'a'.repeat(29)}😀😀`, `${'a'.repeat(29)}😀...`],
    ])('%s', (_name, content, expected) => {
      expect(notePreview(content)).toBe(expected);
    });
  });

  describe('parseStoredTime', () => {
    it('reads the store text as UTC', () => {
      expect(parseStoredTime('2026-03-04 05:06:07')?.toISOString()).toBe('2026-03-04T05:06:07.000Z');
    });

    it.each(['', 'yesterday', '2026-03-04'])('%j is no time', (text) => {
      expect(parseStoredTime(text)).toBeNull();
    });
  });

  describe('noteDate', () => {
    const now = new Date('2026-06-15T12:00:00Z');
    it.each([
      ['just now: time of day, local', '2026-06-15 12:00:00', null, '20:00'],
      ['23 hours ago: time of day', '2026-06-14 13:00:00', null, '21:00'],
      ['25 hours ago: month and day', '2026-06-14 11:00:00', null, '6月14日'],
      ['3 days ago: month and day', '2026-06-12 12:00:00', null, '6月12日'],
      ['7 days ago: month and day', '2026-06-08 12:00:00', null, '6月8日'],
      ['10 days ago: full date', '2026-06-05 12:00:00', null, '2026年6月5日'],
      ['in the future counts the same way', '2026-06-18 12:00:00', null, '6月18日'],
      ['no updated time: the created time', null, '2025-01-02 00:00:00', '2025年1月2日'],
      ['empty updated time: the created time', '', '2025-01-02 00:00:00', '2025年1月2日'],
      ['neither: nothing', null, null, ''],
    ])('%s', (_name, updated, created, expected) => {
      expect(noteDate({ updated_at: updated, created_at: created }, now)).toBe(expected);
    });
  });
});
