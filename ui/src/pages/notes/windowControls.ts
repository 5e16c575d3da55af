// The note pages' own window: minimize, maximize or restore, close, drag by the header.
import { currentWindow } from '../../shell';

export function minimizeWindow(): void {
  currentWindow()
    .minimize()
    .catch((error: unknown) => console.error('最小化窗口失败:', error));
}

// Resolves with whether the window is maximized afterwards (unchanged when the shell refused).
export async function toggleMaximized(maximized: boolean): Promise<boolean> {
  const window = currentWindow();
  try {
    if (maximized) await window.unmaximize();
    else await window.maximize();
    return !maximized;
  } catch (error) {
    console.error('最大化/还原窗口失败:', error);
    return maximized;
  }
}

export function closeWindow(): Promise<void> {
  return currentWindow()
    .close()
    .catch((error: unknown) => console.error('关闭窗口失败:', error));
}

// A press of the primary button on a header, outside its buttons, drags the window. The second
// press of a double click does not, so the double click reaches the page.
export function dragByHeader(event: MouseEvent): void {
  if (event.button !== 0 || event.detail > 1) return;
  if (event.target instanceof Element && event.target.closest('button')) return;
  currentWindow()
    .startDragging()
    .catch((error: unknown) => console.error('拖动窗口失败:', error));
}
