// The one way pages reach the native core, whichever shell serves them: the desktop web view's
// message handler, or the web shell's WebSocket bridge.
import { bridgeUrl, pageLabel } from './address';
import { createDesktopTransport, desktopHandler } from './desktop';
import { Listeners, type EventHandler, type EventMessage } from './listeners';
import type { Transport } from './transport';
import { browserSocket, createWebSocketTransport } from './websocket';
import { windowHandle, type CurrentWindow } from './window';

export type { CurrentWindow, EventHandler, EventMessage };

const listeners = new Listeners();
let transport: Transport | null = null;

// Chosen on first use, so merely importing this module opens no connection.
function shell(): Transport {
  if (!transport) {
    const handler = desktopHandler();
    transport = handler
      ? createDesktopTransport(handler, listeners)
      : createWebSocketTransport(bridgeUrl(window.location), browserSocket, listeners);
  }
  return transport;
}

// Runs a native command; resolves with its result, rejects with the error text (a string).
export function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return shell().call(cmd, args) as Promise<T>;
}

// Calls `handler` with every `event` the core sends; resolves to a function that stops it.
export function listen<T>(event: string, handler: EventHandler<T>): Promise<() => void> {
  const remove = listeners.add(event, handler);
  shell().connect();
  return Promise.resolve(remove);
}

// The window showing this page, named by the first segment of the page's path.
export function currentWindow(): CurrentWindow {
  return windowHandle(pageLabel(window.location.pathname), invoke);
}
