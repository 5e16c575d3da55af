// Notes as the native notes store keeps them, and the commands the note pages use.
import { invoke } from '../../shell';

export interface NoteRecord {
  id: number;
  title: string;
  content: string | null;
  bg_color: string | null;
  created_at: string | null;
  updated_at: string | null;
}

// The stored title of a note the user left untitled.
export const UNTITLED = '无标题便签';
// Local-storage key a note window writes after each save; the note list reloads on its change.
export const NOTES_CHANGED_KEY = 'velkora_notes_changed';

// The event the core sends every page when the companion has written a note.
export const NOTES_CHANGED_EVENT = 'notes-changed';

export function announceNotesChanged(): void {
  localStorage.setItem(NOTES_CHANGED_KEY, String(Date.now()));
}

export const DEFAULT_NOTE_COLOR = '#fff9e6';
// The list shows at most this many notes, in the store's order (pinned first, then newest).
export const NOTE_LIST_LIMIT = 1000;

export const notesApi = {
  get: (id: number) => invoke<NoteRecord>('get_note', { id }),
  list: () => invoke<{ data: NoteRecord[] }>('get_notes', { page: 1, limit: NOTE_LIST_LIMIT }).then((page) => page.data),
  add: (note: { title: string; content: string; bg_color: string }) => invoke<number>('add_note', { note }),
  update: (id: number, note: { title: string; content?: string; bg_color?: string }) =>
    invoke<unknown>('update_note', { id, note }).then(() => undefined),
  deleteMany: (ids: number[]) => invoke<unknown>('batch_delete_notes', { ids }).then(() => undefined),
  openWindow: (id: number) => invoke<unknown>('open_note_window', { id }).then(() => undefined),
};
