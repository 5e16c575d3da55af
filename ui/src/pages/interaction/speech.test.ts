import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSpeechQueue, NEXT_SENTENCE_WAIT_MS, type Clip, type SpeechClip } from './speech';

type Outcome = 'playing' | 'ended' | 'error';

// A clip element that the test drives: it fires the listed events, and play() resolves or rejects.
function fakeElement(source: string, playRejects = false) {
  const listeners = new Map<Outcome, (() => void)[]>();
  let sourceRemoved = false;
  // released: its source was removed and load() called, which frees what the element holds.
  const element: Clip & { fire(type: Outcome): void; source: string; paused: boolean; released: boolean } = {
    source,
    paused: false,
    released: false,
    addEventListener(type, listener) {
      listeners.set(type, [...(listeners.get(type) ?? []), listener]);
    },
    play: () => (playRejects ? Promise.reject(new Error('NotAllowedError')) : Promise.resolve()),
    pause() {
      this.paused = true;
    },
    removeAttribute() {
      sourceRemoved = true;
    },
    load() {
      this.released = sourceRemoved;
    },
    fire(type) {
      for (const listener of listeners.get(type) ?? []) listener();
    },
  };
  return element;
}

function clip(audio: string, reply: number, last?: boolean): SpeechClip {
  return { audio, text: audio, reply, last };
}

// A queue whose elements, acknowledgements and hook calls are recorded in order.
function harness(rejects: string[] = []) {
  const elements: ReturnType<typeof fakeElement>[] = [];
  const log: string[] = [];
  const queue = createSpeechQueue({
    createClip: (source) => {
      const element = fakeElement(source, rejects.some((audio) => source.endsWith(audio)));
      elements.push(element);
      return element;
    },
    acknowledge: () => (log.push('ack'), Promise.resolve()),
    onStart: (c) => log.push(`start ${c.audio}`),
    onStop: (c) => log.push(`stop ${c.audio}`),
    onQuiet: () => log.push('quiet'),
  });
  const current = () => elements[elements.length - 1]!;
  return { queue, elements, log, current };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('speech', () => {
  describe('createSpeechQueue', () => {
    it.each<[string, Outcome[], boolean]>([
      ['plays to the end', ['playing', 'ended'], false],
      ['fails while playing', ['playing', 'error'], false],
      ['cannot start', [], true],
      ['cannot start and also reports an error', ['error'], true],
      ['ends, then reports an error', ['playing', 'ended', 'error'], false],
      ['reports an error twice', ['error', 'error'], false],
    ])('a clip that %s is acknowledged once, released, and the character falls quiet', async (_name, events, rejects) => {
      const { queue, log, current } = harness(rejects ? ['QQ'] : []);
      queue.enqueue(clip('QQ', 1, true));
      expect(current().source).toBe('data:audio/mp3;base64,QQ');
      for (const event of events) current().fire(event);
      await vi.runAllTimersAsync();
      expect(current().released).toBe(true);
      expect(log.filter((entry) => entry === 'ack')).toHaveLength(1);
      expect(log.filter((entry) => entry === 'quiet')).toHaveLength(1);
      expect(queue.speaking).toBe(false);
    });

    it('plays clips in order, never over each other, and falls quiet after the last', () => {
      const { queue, elements, log } = harness();
      queue.enqueue(clip('A', 1, false));
      queue.enqueue(clip('B', 1, true));
      expect(elements).toHaveLength(1);
      elements[0]!.fire('playing');
      elements[0]!.fire('ended');
      elements[1]!.fire('playing');
      elements[1]!.fire('ended');
      expect(log).toEqual(['start A', 'ack', 'stop A', 'start B', 'ack', 'stop B', 'quiet']);
    });

    it('waits for the next sentence of an unfinished reply, and not forever', () => {
      const { queue, elements, log } = harness();
      queue.enqueue(clip('A', 1, false));
      elements[0]!.fire('ended');
      vi.advanceTimersByTime(NEXT_SENTENCE_WAIT_MS - 1);
      queue.enqueue(clip('B', 1, true));
      vi.advanceTimersByTime(NEXT_SENTENCE_WAIT_MS);
      expect(log).not.toContain('quiet');
      queue.enqueue(clip('C', 2, false));
      elements[1]!.fire('ended');
      elements[2]!.fire('ended');
      expect(log.filter((entry) => entry === 'quiet')).toHaveLength(0);
      vi.advanceTimersByTime(NEXT_SENTENCE_WAIT_MS);
      expect(log.at(-1)).toBe('quiet');
    });

    it('an interrupt stops the clip at once and drops the rest of the reply, however late it comes', () => {
      const { queue, elements, log } = harness();
      queue.enqueue(clip('A', 1, false));
      queue.enqueue(clip('B', 1, false));
      queue.interrupt();
      queue.interrupt();
      expect(elements[0]!).toMatchObject({ paused: true, released: true });
      elements[0]!.fire('ended'); // a late event of the stopped clip changes nothing
      queue.enqueue(clip('C', 1, true)); // synthesised before the service heard the interrupt
      expect(elements).toHaveLength(1);
      expect(log).toEqual(['stop A', 'quiet']);

      queue.enqueue(clip('D', 2, true));
      elements[1]!.fire('ended');
      expect(elements.map((element) => [element.source.slice(-1), element.released])).toEqual([['A', true], ['D', true]]);
      expect(log.slice(2)).toEqual(['ack', 'stop D', 'quiet']);
    });

    it('a clip playing when the window goes away is released', () => {
      const { queue, current } = harness();
      queue.enqueue(clip('A', 1, true));
      queue.dispose();
      expect(current()).toMatchObject({ paused: true, released: true });
    });

    it('clips that name no reply are never dropped', () => {
      const { queue, elements } = harness();
      queue.enqueue(clip('A', 0));
      queue.interrupt();
      queue.enqueue(clip('B', 0));
      expect(elements).toHaveLength(2);
    });
  });
});
