// Push-to-talk in the character window: the companion service listens while Space is held with
// the window focused (not while typing in a field) or while the microphone button is pressed.
import { onBeforeUnmount, onMounted, ref } from 'vue';
import { voiceApi, type ListenSignal } from '../../app/voiceApi';

export function isTyping(target: EventTarget | null): boolean {
  return target instanceof HTMLElement && target.closest('input, textarea, [contenteditable]') !== null;
}

function isTalkKey(event: KeyboardEvent): boolean {
  return event.code === 'Space' && !event.ctrlKey && !event.altKey && !event.metaKey && !event.shiftKey;
}

// `onPress` runs when listening starts (the layer shows that it listens).
export function usePushToTalk(onPress: () => void = () => {}, signal: (type: ListenSignal) => Promise<unknown> = voiceApi.signal) {
  const holding = ref(false);

  const send = (type: ListenSignal): void => {
    signal(type).catch((error: unknown) => console.error(`${type} not sent to the companion service:`, error));
  };

  function press(): void {
    if (holding.value) return;
    holding.value = true;
    send('listen_start');
    onPress();
  }

  function release(): void {
    if (!holding.value) return;
    holding.value = false;
    send('listen_stop');
  }

  function onKeyDown(event: KeyboardEvent): void {
    if (!isTalkKey(event) || isTyping(event.target)) return;
    event.preventDefault(); // no page scroll, no click on a focused button
    if (!event.repeat) press();
  }

  // The key may come up anywhere, even in a field focused meanwhile: listening ends all the same.
  function onKeyUp(event: KeyboardEvent): void {
    if (event.code === 'Space') release();
  }

  onMounted(() => {
    window.addEventListener('keydown', onKeyDown);
    window.addEventListener('keyup', onKeyUp);
    window.addEventListener('blur', release); // a key released in another window never comes up here
  });
  onBeforeUnmount(() => {
    window.removeEventListener('keydown', onKeyDown);
    window.removeEventListener('keyup', onKeyUp);
    window.removeEventListener('blur', release);
    release();
  });

  return { holding, press, release };
}
