// How the note list shows a note: its preview line and the date of its last change.
import { i18n, t } from '../../i18n';
const PREVIEW_LENGTH = 30;
const DAY_MS = 86_400_000;

// The first 30 characters of the content, "..." when there is more, "暂无内容" (or its English
// twin) when empty.
export function notePreview(content: string | null): string {
  if (!content) return t('notes.empty');
  // Whole characters, so an emoji at the cut is never split in half.
  const characters = Array.from(content);
  return characters.length > PREVIEW_LENGTH ? `${characters.slice(0, PREVIEW_LENGTH).join('')}...` : content;
}

// The store writes UTC as "YYYY-MM-DD HH:MM:SS"; null when the text is no such date-time.
export function parseStoredTime(stored: string): Date | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})/.exec(stored);
  if (!match) return null;
  const [, year, month, day, hour, minute, second] = match.map(Number);
  return new Date(Date.UTC(year, month - 1, day, hour, minute, second));
}

// Time of day within a day of `now`, month and day within a week, else the full date (in the
// page's language, local time). The updated time counts, else the created time; empty when
// neither is known.
export function noteDate(
  note: { updated_at: string | null; created_at: string | null },
  now: Date,
  locale: string = i18n.global.locale.value,
): string {
  const stored = note.updated_at || note.created_at;
  if (!stored) return '';
  const time = parseStoredTime(stored);
  if (!time) return stored;
  const days = Math.ceil(Math.abs(now.getTime() - time.getTime()) / DAY_MS);
  if (days <= 1) return time.toLocaleTimeString(locale, { hour: '2-digit', minute: '2-digit' });
  if (days <= 7) return time.toLocaleDateString(locale, { month: 'short', day: 'numeric' });
  return time.toLocaleDateString(locale, { year: 'numeric', month: 'short', day: 'numeric' });
}
