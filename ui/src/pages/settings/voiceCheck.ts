// The voice panel's checks through the core and the companion service: what would speak, the
// offline voices, and a spoken sample played in this page.
import { message } from 'ant-design-vue';
import { errorText } from '../../app/errorText';
import { t } from '../../i18n';
import { invoke } from '../../shell';

export interface VoiceCheck {
  speaker: 'online' | 'offline' | 'none';
  online_installed: boolean;
  offline_voices: string[];
}

type Preview = { ok: true; audio: string; seconds: number } | { ok: false; detail: string };

// Null while the service cannot be asked (it is stopped, or still starting).
export async function checkVoice(ttsEngine: string, language: string): Promise<VoiceCheck | null> {
  try {
    return await invoke<VoiceCheck>('check_voice', { settings: { tts_engine: ttsEngine, language } });
  } catch (error) {
    console.error('check_voice failed:', error);
    return null;
  }
}

// Speaks `text` as a reply would sound; a failure is shown as a toast.
export async function playPreview(ttsEngine: string, voiceStyle: string, text: string): Promise<void> {
  try {
    const answer = await invoke<Preview>('preview_voice', {
      settings: { tts_engine: ttsEngine, voice_style: voiceStyle, text },
    });
    if (!answer.ok) throw new Error(answer.detail);
    const clip = new Audio(`data:audio/mp3;base64,${answer.audio}`);
    await clip.play();
  } catch (error) {
    void message.error(t('voice.previewFailed', { error: errorText(error) }));
  }
}
