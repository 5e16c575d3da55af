import { describe, expect, it } from 'vitest';
import { defaultVoiceSettings, OLD_STT_ENGINE, voiceSettingsFrom } from './voiceSettings';

const OLD_RECORD = { enable_voice: true, wake_word: '你好', sleep_word: '晚安', stt_engine: OLD_STT_ENGINE, tts_engine: 'espeak-ng', voice_style: 'cmn' };

describe('voiceSettingsFrom', () => {
  it('loads a record stored before voice input with the defaults, keeping the old engine value', () => {
    expect(voiceSettingsFrom(OLD_RECORD)).toEqual({ ...defaultVoiceSettings(), ...OLD_RECORD });
  });

  it('keeps every voice input member that is given', () => {
    const full = {
      ...OLD_RECORD,
      stt_engine: 'endpoint',
      stt_base_url: 'http://localhost:8000/v1',
      stt_api_key: 'sk-stt',
      stt_model: 'whisper-1',
      stt_language: 'zh',
      listen_mode: 'hands_free',
      barge_in: true,
      input_device: 'USB 麦克风',
      silence_ms: 1200,
    };
    expect(voiceSettingsFrom(full)).toEqual(full);
  });

  it.each([
    ['listen_mode', 'always', 'push_to_talk'],
    ['silence_ms', 50, 600],
    ['silence_ms', 5001, 600],
    ['silence_ms', 700.5, 600],
    ['silence_ms', '800', 600],
    ['barge_in', 'yes', false],
    ['stt_model', null, ''],
  ])('reads %s %o as %o', (member, value, read) => {
    expect(voiceSettingsFrom({ ...OLD_RECORD, [member]: value })).toMatchObject({ [member]: read });
  });
});
