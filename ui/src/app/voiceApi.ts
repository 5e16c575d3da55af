// The microphone as the companion service sees it, through the native core. "problem" says
// plainly, in Chinese, why the microphone or recognition cannot be used (none found, no PortAudio);
// null when it can. "problem_code" names the reason for the pages to say in their own language,
// "problem_detail" is what needs no translation (the sound system's own error).
import { invoke } from '../shell';

export interface VoiceProblemAnswer {
  problem: string | null;
  problem_code?: string | null;
  problem_detail?: string | null;
}

export interface VoiceDevices extends VoiceProblemAnswer {
  devices: string[];
}

export interface VoiceLevel extends VoiceProblemAnswer {
  level: number; // RMS of a short sample, 0 to 1 of full scale
}

export interface VoiceTest extends VoiceProblemAnswer {
  text: string;
  engine: string;
  seconds: number;
}

export type ListenSignal = 'listen_start' | 'listen_stop';

// The panel's input settings as it shows them, saved or not: the level and the test use them.
export interface ShownVoiceInput {
  input_device: string;
  stt_engine: string;
  stt_base_url: string;
  stt_api_key: string;
  stt_model: string;
  stt_language: string;
}

export function shownVoiceInput(settings: ShownVoiceInput): ShownVoiceInput {
  const { input_device, stt_engine, stt_base_url, stt_api_key, stt_model, stt_language } = settings;
  return { input_device, stt_engine, stt_base_url, stt_api_key, stt_model, stt_language };
}

export const voiceApi = {
  devices: (): Promise<VoiceDevices> => invoke<VoiceDevices>('get_voice_devices'),
  level: (settings: ShownVoiceInput): Promise<VoiceLevel> => invoke<VoiceLevel>('get_voice_level', { settings }),
  // Records 3 s with the input device shown and recognises them with the recognition settings shown.
  test: (settings: ShownVoiceInput): Promise<VoiceTest> => invoke<VoiceTest>('test_voice_input', { settings }),
  // Push-to-talk: the service listens from start to stop (when voice input is on, push-to-talk).
  signal: (type: ListenSignal): Promise<unknown> => invoke<unknown>('ws_send', { data: { type } }),
};
