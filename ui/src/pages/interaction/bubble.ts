// The speech bubble's state: what it shows, and the one pending timer that hides it.
import { reactive } from 'vue';

export interface Bubble {
  readonly state: { visible: boolean; text: string };
  // Shows `text`. With `seconds`, any pending hide is replaced by one after that long; without,
  // a pending hide keeps running and may hide this text too.
  show(text: string, seconds?: number): void;
  // Hides now; a pending hide keeps running (hiding twice changes nothing).
  hide(): void;
  // Keeps the bubble up: cancels the pending hide (while the reply is being spoken).
  keep(): void;
  // Replaces any pending hide by one after `seconds`.
  hideAfter(seconds: number): void;
  // Cancels the pending hide, for when the bubble goes away.
  dispose(): void;
}

export function createBubble(): Bubble {
  const state = reactive({ visible: false, text: '' });
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancelTimer = (): void => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const hideAfter = (seconds: number): void => {
    cancelTimer();
    timer = setTimeout(() => {
      timer = null;
      state.visible = false;
    }, seconds * 1000);
  };

  return {
    state,
    show(text, seconds) {
      state.text = text;
      state.visible = true;
      if (seconds !== undefined) hideAfter(seconds);
    },
    hide() {
      state.visible = false;
    },
    keep: cancelTimer,
    hideAfter,
    dispose: cancelTimer,
  };
}
