// The web shell: one WebSocket per page carries numbered command calls, their answers, and events.
import type { Listeners } from './listeners';
import type { Transport } from './transport';

export const CONNECTION_LOST = 'Lost the connection to the application';

// What a socket reports back; the factory wires these to the real socket's events.
export interface SocketHandlers {
  opened(): void;
  received(data: unknown): void;
  closed(): void;
}

export interface SocketLike {
  send(data: string): void;
}

// Opens a socket to `url`; tests pass a fake in its place.
export type SocketFactory = (url: string, handlers: SocketHandlers) => SocketLike;

export const browserSocket: SocketFactory = (url, handlers) => {
  const ws = new WebSocket(url);
  ws.onopen = () => handlers.opened();
  ws.onmessage = (event) => handlers.received(event.data);
  // A failed connection also ends in close, so errors need no handler of their own.
  ws.onclose = () => handlers.closed();
  return ws;
};

interface Pending {
  resolve: (value: unknown) => void;
  reject: (reason: string) => void;
}

interface Message {
  id?: unknown;
  ok?: unknown;
  error?: unknown;
  event?: unknown;
  payload?: unknown;
}

interface Connection {
  socket: SocketLike | null;
  open: boolean;
  // Calls made before the socket opened, sent in order once it does.
  queued: string[];
}

export function createWebSocketTransport(url: string, openSocket: SocketFactory, listeners: Listeners): Transport {
  let current: Connection | null = null;
  let nextId = 1;
  const pending = new Map<number, Pending>();

  const receive = (data: unknown): void => {
    let message: Message;
    try {
      message = JSON.parse(String(data)) as Message;
    } catch {
      console.warn('Ignored a message from the application that is not JSON');
      return;
    }
    if (message === null || typeof message !== 'object') return;
    if (typeof message.event === 'string') {
      listeners.emit(message.event, message.payload ?? null);
      return;
    }
    if (typeof message.id !== 'number') return;
    const call = pending.get(message.id);
    if (!call) return;
    pending.delete(message.id);
    if ('error' in message) call.reject(String(message.error));
    else call.resolve(message.ok ?? null);
  };

  const lost = (): void => {
    current = null;
    const failed = [...pending.values()];
    pending.clear();
    for (const call of failed) call.reject(CONNECTION_LOST);
  };

  const flush = (connection: Connection): void => {
    if (!connection.open || !connection.socket) return;
    for (const text of connection.queued) connection.socket.send(text);
    connection.queued = [];
  };

  const connect = (): Connection => {
    if (current) return current;
    const connection: Connection = { socket: null, open: false, queued: [] };
    current = connection;
    // Each handler checks its connection is still the current one: a replaced socket stays silent.
    connection.socket = openSocket(url, {
      opened() {
        if (current !== connection) return;
        connection.open = true;
        flush(connection);
      },
      received(data) {
        if (current === connection) receive(data);
      },
      closed() {
        if (current === connection) lost();
      },
    });
    flush(connection);
    return connection;
  };

  return {
    call(cmd, args) {
      const connection = connect();
      const id = nextId++;
      return new Promise<unknown>((resolve, reject) => {
        // Serialised first: arguments that cannot be sent must not leave a call waiting forever.
        const text = JSON.stringify({ id, cmd, args });
        pending.set(id, { resolve, reject });
        connection.queued.push(text);
        flush(connection);
      });
    },
    connect() {
      connect();
    },
  };
}
