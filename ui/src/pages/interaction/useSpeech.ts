// The character's voice in its window: clips played in order, lips that follow them, the bubble
// kept up while it speaks, and interrupts passed on to the companion service.
import { onBeforeUnmount } from 'vue';
import { invoke } from '../../shell';
import { LAppLive2DManager } from '../../stage/LAppLive2DManager';
import { createLipSync, decodeClip } from './lipSync';
import { createSpeechQueue, type SpeechClip } from './speech';

// How long the bubble stays after the reply's last clip ends.
export const AFTER_SPEECH_SECONDS = 1.5;

export interface SpeechBubble {
  keep(): void;
  hideAfter(seconds: number): void;
}

export function useSpeech(bubble: () => SpeechBubble | null | undefined) {
  const lipSync = createLipSync({
    decode: decodeClip,
    setMouth: (opening) => LAppLive2DManager.getInstance().getModel(0)?.setSpeechLevel(opening),
  });
  const queue = createSpeechQueue({
    createClip: (source) => new Audio(source),
    acknowledge: () => invoke<unknown>('ws_send_tts_done').then(() => undefined),
    onStart: (clip, element) => {
      bubble()?.keep();
      lipSync.follow(clip.audio, element as unknown as { currentTime: number });
    },
    onStop: () => lipSync.stop(),
    onQuiet: () => bubble()?.hideAfter(AFTER_SPEECH_SECONDS),
  });

  // Stops the speech now and tells the service to stop producing the rest of the reply.
  const interrupt = (): void => {
    queue.interrupt();
    invoke<unknown>('ws_send', { data: { type: 'interrupt' } }).catch((error: unknown) =>
      console.error('Interrupt not sent to the companion service:', error),
    );
  };

  onBeforeUnmount(() => {
    queue.dispose();
    lipSync.stop();
  });

  return {
    play: (clip: SpeechClip) => queue.enqueue(clip),
    interrupt,
    isSpeaking: () => queue.speaking,
  };
}
