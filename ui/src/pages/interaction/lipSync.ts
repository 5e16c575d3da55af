// Opens the character's mouth with the loudness of the speech clip that is playing: the clip is
// decoded once, its loudness taken per frame, and followed by the element's playing position.

export const LIP_SYNC_FPS = 30;
// A frame this loud relative to the clip's loudest opens the mouth fully.
const FULL_OPEN_SHARE = 0.6;
// Per-update smoothing: the mouth opens quickly and closes a little slower, as lips do.
const OPENING = 0.6;
const CLOSING = 0.35;

// Loudness of each 1/fps frame of `samples`, scaled so the loudest frame is 1 (all 0 for silence).
export function loudnessEnvelope(samples: Float32Array, sampleRate: number, fps = LIP_SYNC_FPS): Float32Array {
  const frameLength = Math.max(1, Math.round(sampleRate / fps));
  const envelope = new Float32Array(Math.ceil(samples.length / frameLength));
  let loudest = 0;
  for (let frame = 0; frame < envelope.length; frame++) {
    const end = Math.min(samples.length, (frame + 1) * frameLength);
    let sum = 0;
    for (let i = frame * frameLength; i < end; i++) sum += samples[i]! * samples[i]!;
    envelope[frame] = Math.sqrt(sum / (end - frame * frameLength));
    loudest = Math.max(loudest, envelope[frame]!);
  }
  if (loudest > 0) for (let frame = 0; frame < envelope.length; frame++) envelope[frame] = envelope[frame]! / loudest;
  return envelope;
}

// Mouth opening (0 to 1) for a frame of loudness `level`, smoothed from the `previous` opening.
export function mouthOpening(previous: number, level: number): number {
  const target = Math.min(1, level / FULL_OPEN_SHARE);
  return previous + (target - previous) * (target > previous ? OPENING : CLOSING);
}

export interface LipSyncHooks {
  // The clip's samples (first channel) and rate, or null when it cannot be decoded.
  decode(audioBase64: string): Promise<{ samples: Float32Array; sampleRate: number } | null>;
  setMouth(opening: number): void;
}

export interface LipSync {
  // Follows `element` (playing the clip `audioBase64`) until stop().
  follow(audioBase64: string, element: { currentTime: number }): void;
  stop(): void;
}

export function createLipSync(hooks: LipSyncHooks): LipSync {
  let timer: ReturnType<typeof setInterval> | null = null;
  let following = 0; // counts clips, so a decode that finishes after its clip stopped is ignored
  let opening = 0;

  const stopTimer = (): void => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };

  return {
    follow(audioBase64, element) {
      stopTimer();
      const clip = ++following;
      void hooks.decode(audioBase64).then((decoded) => {
        if (clip !== following || !decoded) return;
        const envelope = loudnessEnvelope(decoded.samples, decoded.sampleRate);
        timer = setInterval(() => {
          const frame = Math.floor(element.currentTime * LIP_SYNC_FPS);
          opening = mouthOpening(opening, envelope[frame] ?? 0);
          hooks.setMouth(opening);
        }, 1000 / LIP_SYNC_FPS);
      });
    },
    stop() {
      following++;
      stopTimer();
      opening = 0;
      hooks.setMouth(0);
    },
  };
}

// Decoding needs an audio context but no running output; one serves every clip.
let decoder: OfflineAudioContext | null = null;

// Decodes an MP3 clip with the page's audio decoder.
export async function decodeClip(audioBase64: string): Promise<{ samples: Float32Array; sampleRate: number } | null> {
  try {
    const bytes = Uint8Array.from(atob(audioBase64), (char) => char.charCodeAt(0));
    decoder ??= new OfflineAudioContext(1, 1, 44100);
    const buffer = await decoder.decodeAudioData(bytes.buffer);
    return { samples: buffer.getChannelData(0), sampleRate: buffer.sampleRate };
  } catch (error) {
    console.error('Lip sync: the clip cannot be decoded:', error);
    return null;
  }
}
