// Other windows, and this page's own, through the native window commands.
import { currentWindow, invoke } from '../shell';
import { logged } from './logged';

// Windows that pages open by label.
export const WindowLabel = {
  SETTING: 'setting',
  NOTE_MANAGEMENT: 'note-management',
} as const;

// Shows and focuses the window `label`, creating it on first use.
export function openWindow(label: string): Promise<void> {
  return logged('Failed to open window:', invoke<unknown>('open_window', { label })).then(() => undefined);
}

// Hides the window showing this page (the native side acts on the calling window).
export function hideWindow(): Promise<void> {
  const call = invoke<unknown>('hide_window', { window: currentWindow().label });
  return logged('Failed to hide window:', call).then(() => undefined);
}
