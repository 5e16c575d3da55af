// The character's eyes on the pointer anywhere on the screen: the desktop shell reports where the
// pointer is, relative to the window, while it moves. Once it rests a while the character looks
// ahead again. Pages served by the web shell get no reports and keep the in-page behaviour.
import { onBeforeUnmount } from 'vue';
import { useCoreEvent } from '../../app/coreEvent';
import { LAppDelegate } from '../../stage/LAppDelegate';

export const POINTER_EVENT = 'pointer';
export const LOOK_AHEAD_AFTER_MS = 4000;

export interface PointerPlace {
  x: number;
  y: number;
}

export function usePointerGaze(): void {
  let rest: ReturnType<typeof setTimeout> | undefined;

  useCoreEvent<PointerPlace | null>(POINTER_EVENT, (place) => {
    if (typeof place?.x !== 'number' || typeof place.y !== 'number') return;
    LAppDelegate.getInstance().lookAt(place);
    clearTimeout(rest);
    rest = setTimeout(() => LAppDelegate.getInstance().lookAt(null), LOOK_AHEAD_AFTER_MS);
  });

  onBeforeUnmount(() => clearTimeout(rest));
}
