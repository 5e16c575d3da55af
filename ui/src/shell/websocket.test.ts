import { beforeEach, describe, expect, it } from 'vitest';
import { Listeners, type EventMessage } from './listeners';
import { CONNECTION_LOST, createWebSocketTransport, type SocketHandlers } from './websocket';
import type { Transport } from './transport';

// Stands in for the browser's WebSocket: records what is sent and lets a test play the shell.
class FakeSocket {
  sent: string[] = [];
  constructor(
    readonly url: string,
    readonly handlers: SocketHandlers,
  ) {}
  send(data: string): void {
    this.sent.push(data);
  }
  requests(): { id: number; cmd: string; args: unknown }[] {
    return this.sent.map((text) => JSON.parse(text));
  }
  reply(message: unknown): void {
    this.handlers.received(JSON.stringify(message));
  }
}

const BRIDGE = 'ws://127.0.0.1:1420/bridge?label=main';

let sockets: FakeSocket[];
let listeners: Listeners;
let transport: Transport;

beforeEach(() => {
  sockets = [];
  listeners = new Listeners();
  transport = createWebSocketTransport(
    BRIDGE,
    (url, handlers) => {
      const socket = new FakeSocket(url, handlers);
      sockets.push(socket);
      return socket;
    },
    listeners,
  );
});

// Settles promptly or reports which state it was in, so a hang shows as a failure, not a timeout.
async function outcome(promise: Promise<unknown>): Promise<{ ok: unknown } | { error: unknown } | 'pending'> {
  const marker = Symbol('pending');
  const settled = promise.then(
    (ok) => ({ ok }),
    (error: unknown) => ({ error }),
  );
  const result = await Promise.race([settled, new Promise<typeof marker>((resolve) => setTimeout(() => resolve(marker), 0))]);
  return result === marker ? 'pending' : (result as { ok: unknown } | { error: unknown });
}

describe('web shell transport', () => {
  it('queues calls until the socket opens, then sends them in order', async () => {
    const first = transport.call('get_notes', { page: 1, limit: 10 });
    const second = transport.call('get_settings', {});
    expect(sockets).toHaveLength(1);
    expect(sockets[0].url).toBe(BRIDGE);
    expect(sockets[0].sent).toEqual([]);

    sockets[0].handlers.opened();
    const requests = sockets[0].requests();
    expect(requests.map((r) => [r.cmd, r.args])).toEqual([
      ['get_notes', { page: 1, limit: 10 }],
      ['get_settings', {}],
    ]);
    expect(new Set(requests.map((r) => r.id)).size).toBe(2);
    for (const r of requests) expect(Number.isInteger(r.id)).toBe(true);

    // Later calls go straight out, each exactly once.
    const third = transport.call('get_notes', { page: 2, limit: 10 });
    expect(sockets[0].requests().map((r) => r.cmd)).toEqual(['get_notes', 'get_settings', 'get_notes']);

    const ids = sockets[0].requests().map((r) => r.id);
    for (const id of ids) sockets[0].reply({ id, ok: null });
    await Promise.all([first, second, third]);
  });

  it('matches answers to calls by id, whatever their order', async () => {
    const calls = ['a', 'b', 'c', 'd'].map((cmd) => transport.call(cmd, {}));
    sockets[0].handlers.opened();
    const ids = Object.fromEntries(sockets[0].requests().map((r) => [r.cmd, r.id]));

    // Answers arrive backwards, one of them a failure, plus one for a call nobody made.
    sockets[0].reply({ id: ids.d, ok: { n: 4 } });
    sockets[0].reply({ id: 9999, ok: 'stray' });
    sockets[0].reply({ id: ids.c, error: 'Note not found' });
    sockets[0].reply({ id: ids.b, ok: [2] });
    sockets[0].reply({ id: ids.a, ok: 'one' });

    expect(await Promise.all(calls.map(outcome))).toEqual([
      { ok: 'one' },
      { ok: [2] },
      { error: 'Note not found' },
      { ok: { n: 4 } },
    ]);
  });

  it.each([
    ['a string error', { error: 'Database is locked' }, { error: 'Database is locked' }],
    ['an empty error', { error: '' }, { error: '' }],
    ['an ok of false', { ok: false }, { ok: false }],
    ['an ok of zero', { ok: 0 }, { ok: 0 }],
    ['no result at all', {}, { ok: null }],
  ])('settles on %s', async (_name, answer, expected) => {
    const call = transport.call('cmd', {});
    sockets[0].handlers.opened();
    sockets[0].reply({ id: sockets[0].requests()[0].id, ...answer });
    expect(await outcome(call)).toEqual(expected);
  });

  it('sends at once once the socket is open, over the same socket', async () => {
    transport.connect();
    sockets[0].handlers.opened();
    const call = transport.call('ping', { x: 1 });
    expect(sockets).toHaveLength(1);
    expect(sockets[0].requests()).toEqual([{ id: expect.any(Number), cmd: 'ping', args: { x: 1 } }]);
    sockets[0].reply({ id: sockets[0].requests()[0].id, ok: 'pong' });
    expect(await outcome(call)).toEqual({ ok: 'pong' });
  });

  it('ignores messages that are not JSON or not answers', async () => {
    const call = transport.call('cmd', {});
    sockets[0].handlers.opened();
    sockets[0].handlers.received('not json');
    sockets[0].reply(null);
    sockets[0].reply({ id: 'one', ok: 1 });
    expect(await outcome(call)).toBe('pending');
    sockets[0].reply({ id: sockets[0].requests()[0].id, ok: 1 });
    expect(await outcome(call)).toEqual({ ok: 1 });
  });

  it('hands each event to every listener of its name, until unsubscribed', () => {
    const seen: string[] = [];
    const record =
      (who: string) =>
      ({ event, payload }: EventMessage<unknown>) =>
        seen.push(`${who}:${event}:${JSON.stringify(payload)}`);
    const stopFirst = listeners.add('note-added', record('first'));
    listeners.add('note-added', record('second'));
    listeners.add('other', record('other'));
    transport.connect();
    sockets[0].handlers.opened();

    sockets[0].reply({ event: 'note-added', payload: { id: 7 } });
    expect(seen).toEqual(['first:note-added:{"id":7}', 'second:note-added:{"id":7}']);

    seen.length = 0;
    stopFirst();
    stopFirst();
    sockets[0].reply({ event: 'note-added', payload: 'again' });
    sockets[0].reply({ event: 'other' });
    expect(seen).toEqual(['second:note-added:"again"', 'other:other:null']);
  });

  it('rejects every waiting call when the socket closes, then reconnects on the next call', async () => {
    const sentBeforeOpen = transport.call('queued', {});
    transport.connect();
    const early = transport.call('early', {});
    sockets[0].handlers.opened();
    const sent = transport.call('sent', {});
    sockets[0].handlers.closed();

    expect(await Promise.all([sentBeforeOpen, early, sent].map(outcome))).toEqual([
      { error: CONNECTION_LOST },
      { error: CONNECTION_LOST },
      { error: CONNECTION_LOST },
    ]);

    const retry = transport.call('retry', {});
    expect(sockets).toHaveLength(2);
    // The old socket's late reports must not touch the new connection.
    sockets[0].handlers.opened();
    for (let id = 1; id <= 10; id++) sockets[0].reply({ id, ok: 'stale' });
    sockets[0].handlers.closed();
    expect(sockets[1].sent).toEqual([]);
    expect(await outcome(retry)).toBe('pending');

    sockets[1].handlers.opened();
    expect(sockets[1].requests().map((r) => r.cmd)).toEqual(['retry']);
    sockets[1].reply({ id: sockets[1].requests()[0].id, ok: 'back' });
    expect(await outcome(retry)).toEqual({ ok: 'back' });
  });

  it('rejects calls made before a socket that never opened, and never sends them later', async () => {
    const call = transport.call('cmd', {});
    sockets[0].handlers.closed();
    expect(await outcome(call)).toEqual({ error: CONNECTION_LOST });
    sockets[0].handlers.opened();
    expect(sockets[0].sent).toEqual([]);
  });
});
