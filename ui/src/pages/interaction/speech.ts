// Plays one synthesised speech clip and acknowledges it exactly once, when it ends or fails.

// The parts of an audio element that playback needs.
export interface Clip {
  addEventListener(type: 'playing' | 'ended' | 'error', listener: () => void): void;
  play(): Promise<void>;
}

export interface SpeechHooks {
  createClip(source: string): Clip;
  // Tells the companion service that this clip is done; a failure is only logged.
  acknowledge(): Promise<void>;
  // Runs after a clip played to its end (not after a failure).
  onEnded(): void;
}

export function playSpeech(audioBase64: string, hooks: SpeechHooks): void {
  const clip = hooks.createClip(`data:audio/mp3;base64,${audioBase64}`);
  let settled = false;

  const acknowledge = (): void => {
    hooks.acknowledge().catch((error: unknown) => console.error('ws_send_tts_done 失败:', error));
  };
  // An element may report an error and also reject play(); only the first outcome counts.
  const finish = (ended: boolean): void => {
    if (settled) return;
    settled = true;
    if (ended) {
      console.log('TTS 播放完成');
      acknowledge();
      hooks.onEnded();
    } else {
      console.error('TTS 播放错误');
      acknowledge();
    }
  };

  clip.addEventListener('playing', () => console.log('TTS 开始播放'));
  clip.addEventListener('ended', () => finish(true));
  clip.addEventListener('error', () => finish(false));
  clip.play().catch(() => finish(false));
}
