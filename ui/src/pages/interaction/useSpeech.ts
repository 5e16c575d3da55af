// The character's voice in its window: clips played in order, lips that follow them, the bubble
// kept up while it speaks, a face that follows the reply's mood, and interrupts passed on to the
// companion service.
import { onBeforeUnmount } from 'vue';
import { invoke } from '../../shell';
import { face } from '../../stage/face';
import { createLipSync, decodeClip } from './lipSync';
import { createSpeechQueue, type SpeechClip } from './speech';

// How long the bubble stays after the reply's last clip ends.
export const AFTER_SPEECH_SECONDS = 1.5;
// How long the face keeps a reply's mood after it was said (without speech: after it was shown).
export const MOOD_AFTER_REPLY_SECONDS = 4;

export interface SpeechBubble {
  keep(): void;
  hideAfter(seconds: number): void;
}

export function useSpeech(bubble: () => SpeechBubble | null | undefined) {
  const lipSync = createLipSync({
    decode: decodeClip,
    setMouth: face.setMouth,
  });
  const queue = createSpeechQueue({
    createClip: (source) => new Audio(source),
    acknowledge: () => invoke<unknown>('ws_send_tts_done').then(() => undefined),
    onStart: (clip, element) => {
      bubble()?.keep();
      if (clip.mood) face.showMood(clip.mood);
      lipSync.follow(clip.audio, element as unknown as { currentTime: number });
    },
    onStop: () => lipSync.stop(),
    onQuiet: () => {
      bubble()?.hideAfter(AFTER_SPEECH_SECONDS);
      face.relaxIn(MOOD_AFTER_REPLY_SECONDS);
    },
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

  // A reply's mood as it is shown; while it speaks, each clip brings its own.
  const showMood = (mood: string): void => {
    if (!queue.speaking) face.showMood(mood, MOOD_AFTER_REPLY_SECONDS);
  };

  return {
    play: (clip: SpeechClip) => queue.enqueue(clip),
    showMood,
    interrupt,
    // Stops the speech here only, when the service has stopped the reply itself.
    silence: () => queue.interrupt(),
    isSpeaking: () => queue.speaking,
  };
}
