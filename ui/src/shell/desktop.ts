// The desktop shell: a WebKitGTK script message handler named "velkora" answers each message.
import type { Listeners } from './listeners';
import type { CommandMessage, Transport } from './transport';

export interface MessageHandler {
  postMessage(message: CommandMessage): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { velkora?: MessageHandler } };
    // The native side pushes events by calling this.
    __velkoraEmit?: (event: string, payload: unknown) => void;
  }
}

// The page's native message handler, or undefined outside the desktop shell.
export function desktopHandler(): MessageHandler | undefined {
  return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.velkora;
}

// WebKit may reject with an Error wrapping the native text; callers always get the text.
function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

export function createDesktopTransport(handler: MessageHandler, listeners: Listeners): Transport {
  window.__velkoraEmit = (event, payload) => listeners.emit(event, payload);
  return {
    call(cmd, args) {
      // Wrapped so that a synchronous throw (an unserialisable argument) rejects like any failure.
      return new Promise<unknown>((resolve) => resolve(handler.postMessage({ cmd, args }))).catch(
        (error: unknown) => Promise.reject(errorText(error)),
      );
    },
    connect() {},
  };
}
