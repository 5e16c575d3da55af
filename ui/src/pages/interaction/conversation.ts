// The conversation as the companion service stores it, read back for the conversation panel.

export interface ConversationMessage {
  role: 'user' | 'assistant';
  content: string;
  // UTC, ISO 8601.
  at: string;
}

export interface Conversation {
  // What older talk was folded into; empty until some was.
  summary: string;
  messages: ConversationMessage[];
}

export const EMPTY_CONVERSATION: Conversation = { summary: '', messages: [] };

const isMessage = (value: unknown): value is ConversationMessage => {
  const message = value as Partial<ConversationMessage> | null;
  return (
    typeof message === 'object' &&
    message !== null &&
    (message.role === 'user' || message.role === 'assistant') &&
    typeof message.content === 'string' &&
    typeof message.at === 'string'
  );
};

// The service's answer, with anything malformed left out rather than shown broken.
export function readConversation(answer: unknown): Conversation {
  const value = (typeof answer === 'object' && answer !== null ? answer : {}) as Record<string, unknown>;
  return {
    summary: typeof value.summary === 'string' ? value.summary : '',
    messages: Array.isArray(value.messages) ? value.messages.filter(isMessage) : [],
  };
}

// A message's time as the user reads it: the time of day for today's, the date too for older ones.
export function messageTime(at: string, locale: string, now = new Date()): string {
  const time = new Date(at);
  if (Number.isNaN(time.getTime())) return '';
  const today = time.toDateString() === now.toDateString();
  const format: Intl.DateTimeFormatOptions = today
    ? { hour: '2-digit', minute: '2-digit' }
    : { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' };
  return new Intl.DateTimeFormat(locale, format).format(time);
}
