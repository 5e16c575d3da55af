// The character's eyes on the pointer anywhere on the screen: the desktop shell reports where the
// pointer is, relative to the window, while it moves. Once it rests a while the character looks
// ahead again. Pages served by the web shell get no reports and keep the in-page behaviour.
import { onBeforeUnmount, onMounted } from 'vue';
import { listen } from '../../shell';
import { LAppDelegate } from '../../stage/LAppDelegate';

export const POINTER_EVENT = 'pointer';
export const LOOK_AHEAD_AFTER_MS = 4000;

export interface PointerPlace {
  x: number;
  y: number;
}

export function usePointerGaze(): void {
  let rest: ReturnType<typeof setTimeout> | undefined;
  let stop: (() => void) | null = null;
  let unmounted = false;

  onMounted(() => {
    void listen<PointerPlace>(POINTER_EVENT, ({ payload }) => {
      if (typeof payload?.x !== 'number' || typeof payload.y !== 'number') return;
      LAppDelegate.getInstance().lookAt(payload);
      clearTimeout(rest);
      rest = setTimeout(() => LAppDelegate.getInstance().lookAt(null), LOOK_AHEAD_AFTER_MS);
    }).then((remove) => (unmounted ? remove() : (stop = remove)));
  });

  onBeforeUnmount(() => {
    unmounted = true;
    clearTimeout(rest);
    stop?.();
  });
}
