import { describe, expect, it } from 'vitest';
import { fieldFromStored, reminderState, whenFromField } from './reminderRecord';

describe('reminderRecord', () => {
  describe('whenFromField', () => {
    it('adds the local offset of that moment', () => {
      const when = whenFromField('2025-06-01T18:30');
      expect(when?.slice(0, 19)).toBe('2025-06-01T18:30:00');
      // The text names the same moment as the local field did.
      expect(new Date(when ?? '').getTime()).toBe(new Date(2025, 5, 1, 18, 30).getTime());
      expect(when).toMatch(/[+-]\d{2}:\d{2}$/);
    });

    it.each(['', '2025-06-01', '2025-06-01T18:30:00', '2025-02-30T10:00', 'tomorrow'])('refuses %j', (field) => {
      expect(whenFromField(field)).toBeNull();
    });
  });

  describe('fieldFromStored', () => {
    it('shows a stored UTC time in local time and back', () => {
      const field = fieldFromStored('2025-06-01 10:30:00');
      expect(new Date(whenFromField(field) ?? '').toISOString()).toBe('2025-06-01T10:30:00.000Z');
      expect(fieldFromStored('not a time')).toBe('');
    });
  });

  describe('reminderState', () => {
    it.each([
      [{ status: 'pending', late: false }, 'pending'],
      [{ status: 'done', late: false }, 'done'],
      [{ status: 'done', late: true }, 'late'],
      [{ status: 'cancelled', late: false }, 'cancelled'],
    ] as const)('%j is %s', (reminder, state) => {
      expect(reminderState(reminder)).toBe(state);
    });
  });
});
