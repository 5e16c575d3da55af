// Which settings panel is in view. Every panel stays mounted while the window is open, so a panel
// that works while it is looked at (the microphone level) asks this instead of its lifecycle.
import { computed, inject, type ComputedRef, type InjectionKey, type Ref } from 'vue';

export const SHOWN_PANEL: InjectionKey<Ref<string>> = Symbol('shown settings panel');

// True while the panel `key` is the one shown; always true outside the settings window.
export function usePanelShown(key: string): ComputedRef<boolean> {
  const shown = inject(SHOWN_PANEL, null);
  return computed(() => shown === null || shown.value === key);
}
