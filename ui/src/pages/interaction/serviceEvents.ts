// What the character window does with each message the companion service pushes ("ws-event").

export interface WSEvent {
  type?: string;
  text?: string;
  audio?: string;
  data?: unknown;
  name?: string;
}

export interface ServiceEventHooks {
  showText(text: string): void;
  playAudio(audioBase64: string): void;
}

export function handleServiceEvent(event: WSEvent, hooks: ServiceEventHooks): void {
  console.log('ws-event:', event);
  switch (event.type) {
    case 'assistant_chunk':
    case 'assistant_text':
      hooks.showText(event.text ?? '');
      break;
    case 'tts_audio':
      if (typeof event.audio === 'string') hooks.playAudio(event.audio);
      break;
    case 'user_text':
      console.log('语音识别:', event.text);
      break;
    case 'intent':
      console.log('识别意图:', event.data);
      break;
    case 'command':
      console.log('执行命令:', event.name);
      break;
  }
}
