// Plays the companion's speech clips one after another, each acknowledged exactly once when it
// ends or fails, and drops what is left of a reply when the user interrupts it.

// The parts of an audio element that playback needs.
export interface Clip {
  addEventListener(type: 'playing' | 'ended' | 'error', listener: () => void): void;
  play(): Promise<void>;
  pause(): void;
  // With load(), lets go of the clip's data and decoder, which a finished element otherwise keeps
  // until it is collected (most of a MiB a clip in the web process).
  removeAttribute(name: 'src'): void;
  load(): void;
}

function release(element: Clip): void {
  element.pause();
  element.removeAttribute('src');
  element.load();
}

// One sentence of a reply, as a "tts_audio" event brings it. Services that say nothing of the
// reply give `reply` 0 and `last` undefined.
export interface SpeechClip {
  audio: string;
  text: string;
  reply: number;
  mood?: string;
  last?: boolean;
}

export interface SpeechHooks {
  createClip(source: string): Clip;
  // Tells the companion service that this clip is done; a failure is only logged.
  acknowledge(): Promise<void>;
  // The clip has started to play (its element may be measured for lip sync).
  onStart(clip: SpeechClip, element: Clip): void;
  // The clip has stopped: ended, failed or interrupted.
  onStop(clip: SpeechClip): void;
  // Nothing is playing and nothing more of the reply is expected.
  onQuiet(): void;
}

export interface SpeechQueue {
  enqueue(clip: SpeechClip): void;
  // Stops the clip playing now and drops the rest of every reply heard so far.
  interrupt(): void;
  readonly speaking: boolean;
  dispose(): void;
}

// How long the next sentence of an unfinished reply is waited for before the character falls quiet.
export const NEXT_SENTENCE_WAIT_MS = 8000;

export function createSpeechQueue(hooks: SpeechHooks): SpeechQueue {
  const waiting: SpeechClip[] = [];
  let current: { clip: SpeechClip; element: Clip; cancel(): void } | null = null;
  // Clips of replies up to this one arrive late after an interrupt; they are not played.
  let droppedUpTo = 0;
  let newestReply = 0;
  let quietTimer: ReturnType<typeof setTimeout> | null = null;

  const acknowledge = (): void => {
    hooks.acknowledge().catch((error: unknown) => console.error('ws_send_tts_done 失败:', error));
  };
  const cancelQuietTimer = (): void => {
    if (quietTimer !== null) clearTimeout(quietTimer);
    quietTimer = null;
  };

  const playNext = (afterLast: boolean): void => {
    const clip = waiting.shift();
    if (!clip) {
      // The service sends a reply's next sentence once this one is acknowledged; give it time.
      if (afterLast) hooks.onQuiet();
      else quietTimer = setTimeout(() => ((quietTimer = null), hooks.onQuiet()), NEXT_SENTENCE_WAIT_MS);
      return;
    }
    cancelQuietTimer();
    const element = hooks.createClip(`data:audio/mp3;base64,${clip.audio}`);
    let settled = false;
    // An element may report an error and also reject play(); only the first outcome counts.
    const settle = (ended: boolean): void => {
      if (settled) return;
      settled = true;
      if (ended) console.log('TTS 播放完成');
      else console.error('TTS 播放错误');
      acknowledge();
      current = null;
      hooks.onStop(clip);
      release(element);
      playNext(clip.last !== false);
    };
    current = { clip, element, cancel: () => (settled = true) };
    element.addEventListener('playing', () => {
      console.log('TTS 开始播放');
      hooks.onStart(clip, element);
    });
    element.addEventListener('ended', () => settle(true));
    element.addEventListener('error', () => settle(false));
    element.play().catch(() => settle(false));
  };

  return {
    enqueue(clip) {
      newestReply = Math.max(newestReply, clip.reply);
      if (clip.reply !== 0 && clip.reply <= droppedUpTo) return;
      waiting.push(clip);
      if (!current) playNext(true);
    },
    interrupt() {
      droppedUpTo = newestReply;
      waiting.length = 0;
      const playing = current;
      const wasWaiting = quietTimer !== null;
      cancelQuietTimer();
      current = null;
      if (playing) {
        playing.cancel();
        hooks.onStop(playing.clip);
        release(playing.element);
      }
      if (playing || wasWaiting) hooks.onQuiet();
    },
    get speaking() {
      return current !== null;
    },
    dispose() {
      cancelQuietTimer();
      current?.cancel();
      if (current) release(current.element);
      current = null;
      waiting.length = 0;
    },
  };
}
