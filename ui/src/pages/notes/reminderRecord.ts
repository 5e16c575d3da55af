// Reminders as the native store keeps them, the commands the reminders list uses, and the
// conversions between the list's local date-time field and the times the store takes and gives.
import { invoke } from '../../shell';
import { parseStoredTime } from './noteText';

export interface ReminderRecord {
  id: number;
  text: string;
  due_at: string; // UTC, "YYYY-MM-DD HH:MM:SS"
  due_local: string;
  time_zone: string;
  status: 'pending' | 'done' | 'cancelled';
  late: boolean;
  created_at: string;
  fired_at: string | null;
}

export interface ReminderInput {
  text: string;
  when: string; // ISO 8601 with the offset of the page's zone
  time_zone: string;
}

// The core tells every page when reminders change (one fired, one was set by the companion).
export const REMINDERS_CHANGED_EVENT = 'reminders-changed';

export const remindersApi = {
  list: () => invoke<ReminderRecord[]>('list_reminders'),
  add: (reminder: ReminderInput) => invoke<number>('add_reminder', { reminder }),
  update: (id: number, reminder: Partial<ReminderInput>) =>
    invoke<unknown>('update_reminder', { id, reminder }).then(() => undefined),
  cancel: (id: number) => invoke<unknown>('cancel_reminder', { id }).then(() => undefined),
};

const two = (n: number): string => String(n).padStart(2, '0');

// A date-time field's value ("YYYY-MM-DDTHH:MM", local time) as ISO 8601 with the local offset
// then, e.g. "2025-06-01T18:30:00+08:00"; null when the field holds no valid time.
export function whenFromField(field: string): string | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec(field);
  if (!match) return null;
  const [, year, month, day, hour, minute] = match.map(Number);
  const date = new Date(year, month - 1, day, hour, minute);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return null;
  const offset = -date.getTimezoneOffset();
  const sign = offset < 0 ? '-' : '+';
  const magnitude = Math.abs(offset);
  return `${field}:00${sign}${two(Math.floor(magnitude / 60))}:${two(magnitude % 60)}`;
}

// A date-time field's value for a moment, in local time.
export function fieldFromDate(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}T${two(date.getHours())}:${two(date.getMinutes())}`;
}

// The field's value for a stored reminder's time ("" when the stored time is unreadable).
export function fieldFromStored(dueAt: string): string {
  const date = parseStoredTime(dueAt);
  return date ? fieldFromDate(date) : '';
}

// The zone the page runs in, kept with each reminder it sets.
export function pageTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
}

// The label of a reminder's state: pending, done, done late or cancelled.
export function reminderState(reminder: Pick<ReminderRecord, 'status' | 'late'>): 'pending' | 'done' | 'late' | 'cancelled' {
  if (reminder.status === 'done') return reminder.late ? 'late' : 'done';
  return reminder.status;
}
