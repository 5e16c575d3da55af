// The voice settings record as the panel edits it. Records stored before voice input existed lack
// its members; they load with the companion service's defaults.
export type ListenMode = 'push_to_talk' | 'hands_free';

export interface VoiceSettings {
  enable_voice: boolean;
  wake_word: string;
  sleep_word: string;
  stt_engine: string;
  tts_engine: string;
  voice_style: string;
  stt_base_url: string;
  stt_api_key: string;
  stt_model: string;
  stt_language: string;
  listen_mode: ListenMode;
  barge_in: boolean;
  input_device: string;
  silence_ms: number;
}

export const SILENCE_MS = { min: 100, max: 5000, default: 600 };
// No longer offered, still understood by the service (it says that it is unsupported).
export const OLD_STT_ENGINE = 'vosk-model-small-cn-0.22';

export function defaultVoiceSettings(): VoiceSettings {
  return {
    enable_voice: false,
    wake_word: '',
    sleep_word: '',
    stt_engine: '',
    tts_engine: '',
    voice_style: '',
    stt_base_url: '',
    stt_api_key: '',
    stt_model: '',
    stt_language: '',
    listen_mode: 'push_to_talk',
    barge_in: false,
    input_device: '',
    silence_ms: SILENCE_MS.default,
  };
}

const text = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);

// Whatever is missing or of the wrong kind takes its default.
export function voiceSettingsFrom(stored: Partial<Record<keyof VoiceSettings, unknown>>): VoiceSettings {
  const base = defaultVoiceSettings();
  const silence = stored.silence_ms;
  return {
    enable_voice: stored.enable_voice === true,
    wake_word: text(stored.wake_word, base.wake_word),
    sleep_word: text(stored.sleep_word, base.sleep_word),
    stt_engine: text(stored.stt_engine, base.stt_engine),
    tts_engine: text(stored.tts_engine, base.tts_engine),
    voice_style: text(stored.voice_style, base.voice_style),
    stt_base_url: text(stored.stt_base_url, base.stt_base_url),
    stt_api_key: text(stored.stt_api_key, base.stt_api_key),
    stt_model: text(stored.stt_model, base.stt_model),
    stt_language: text(stored.stt_language, base.stt_language),
    listen_mode: stored.listen_mode === 'hands_free' ? 'hands_free' : 'push_to_talk',
    barge_in: stored.barge_in === true,
    input_device: text(stored.input_device, base.input_device),
    silence_ms:
      typeof silence === 'number' && Number.isInteger(silence) && silence >= SILENCE_MS.min && silence <= SILENCE_MS.max
        ? silence
        : SILENCE_MS.default,
  };
}
