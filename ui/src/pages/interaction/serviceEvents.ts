// What the character window does with each message the companion service pushes ("ws-event").
import type { SpeechClip } from './speech';

export interface WSEvent {
  type?: string;
  text?: string;
  audio?: string;
  data?: unknown;
  name?: string;
}

export interface ServiceEventHooks {
  showText(text: string): void;
  playAudio(clip: SpeechClip): void;
  showMood?(mood: string, sentence: string): void;
  showHeard?(text: string): void; // what the service heard the user say
  silence?(): void; // the user spoke over the character: its speech is stopped already
  showError?(text: string): void; // a turn the service heard could not be answered
  // A turn was stored in the conversation (what was heard, or a whole reply).
  conversationChanged?(): void;
}

// What a "tts_audio" event says of its reply; older services say nothing.
function speechClip(audio: string, text: string, data: unknown): SpeechClip {
  const about = (typeof data === 'object' && data !== null ? data : {}) as Record<string, unknown>;
  return {
    audio,
    text,
    reply: typeof about.reply === 'number' ? about.reply : 0,
    mood: typeof about.mood === 'string' ? about.mood : undefined,
    last: typeof about.last === 'boolean' ? about.last : undefined,
  };
}

export function handleServiceEvent(event: WSEvent, hooks: ServiceEventHooks): void {
  console.log('ws-event:', event);
  switch (event.type) {
    case 'assistant_chunk':
    case 'reminder': // a reminder the core fires: the character says it (the service speaks it)
      hooks.showText(event.text ?? '');
      break;
    case 'assistant_text':
      hooks.showText(event.text ?? '');
      hooks.conversationChanged?.();
      break;
    case 'tts_audio':
      if (typeof event.audio === 'string') hooks.playAudio(speechClip(event.audio, event.text ?? '', event.data));
      break;
    case 'mood':
      if (typeof event.name === 'string') hooks.showMood?.(event.name, event.text ?? '');
      break;
    case 'user_text':
      console.log('语音识别:', event.text);
      if (event.text) hooks.showHeard?.(event.text);
      hooks.conversationChanged?.();
      break;
    case 'interrupt':
      hooks.silence?.();
      break;
    case 'error':
      if (event.text) hooks.showError?.(event.text);
      break;
    case 'intent':
      console.log('识别意图:', event.data);
      break;
    case 'command':
      console.log('执行命令:', event.name);
      break;
  }
}
