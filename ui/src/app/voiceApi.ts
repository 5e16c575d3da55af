// The microphone as the companion service sees it, through the native core. "problem" says
// plainly why the microphone cannot be used (none found, no PortAudio); null when it can.
import { invoke } from '../shell';

export interface VoiceDevices {
  devices: string[];
  problem: string | null;
}

export interface VoiceLevel {
  level: number; // RMS of a short sample, 0 to 1 of full scale
  problem: string | null;
}

export interface VoiceTest {
  text: string;
  engine: string;
  seconds: number;
  problem: string | null;
}

export type ListenSignal = 'listen_start' | 'listen_stop';

export const voiceApi = {
  devices: (): Promise<VoiceDevices> => invoke<VoiceDevices>('get_voice_devices'),
  level: (): Promise<VoiceLevel> => invoke<VoiceLevel>('get_voice_level'),
  // Records 3 s with the saved input device and recognises them.
  test: (): Promise<VoiceTest> => invoke<VoiceTest>('test_voice_input'),
  // Push-to-talk: the service listens from start to stop (when voice input is on, push-to-talk).
  signal: (type: ListenSignal): Promise<unknown> => invoke<unknown>('ws_send', { data: { type } }),
};
