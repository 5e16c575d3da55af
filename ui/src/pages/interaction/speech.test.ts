import { beforeEach, describe, expect, it, vi } from 'vitest';
import { playSpeech, type Clip } from './speech';

type Outcome = 'playing' | 'ended' | 'error';

// A clip that the test drives: it fires the listed events, and play() resolves or rejects.
function fakeClip(playRejects: boolean) {
  const listeners = new Map<Outcome, (() => void)[]>();
  const clip: Clip & { fire(type: Outcome): void; source?: string } = {
    addEventListener(type, listener) {
      listeners.set(type, [...(listeners.get(type) ?? []), listener]);
    },
    play: () => (playRejects ? Promise.reject(new Error('NotAllowedError')) : Promise.resolve()),
    fire(type) {
      for (const listener of listeners.get(type) ?? []) listener();
    },
  };
  return clip;
}

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('speech', () => {
  describe('playSpeech', () => {
    it.each<[string, boolean, Outcome[], boolean]>([
      ['plays to the end', false, ['playing', 'ended'], true],
      ['fails while playing', false, ['playing', 'error'], false],
      ['cannot start', true, [], false],
      ['cannot start and also reports an error', true, ['error'], false],
      ['ends, then reports an error', false, ['playing', 'ended', 'error'], true],
      ['reports an error twice', false, ['error', 'error'], false],
    ])('a clip that %s is acknowledged once', async (_name, playRejects, events, hidesBubble) => {
      const clip = fakeClip(playRejects);
      const acknowledge = vi.fn(() => Promise.resolve());
      const onEnded = vi.fn();
      let source = '';
      playSpeech('SUQz', {
        createClip: (src) => {
          source = src;
          return clip;
        },
        acknowledge,
        onEnded,
      });
      await Promise.resolve();
      for (const event of events) clip.fire(event);
      await Promise.resolve();

      expect(source).toBe('data:audio/mp3;base64,SUQz');
      expect(acknowledge).toHaveBeenCalledTimes(1);
      expect(onEnded).toHaveBeenCalledTimes(hidesBubble ? 1 : 0);
    });

    it('is not acknowledged before the clip finishes', async () => {
      const clip = fakeClip(false);
      const acknowledge = vi.fn(() => Promise.resolve());
      playSpeech('SUQz', { createClip: () => clip, acknowledge, onEnded: () => {} });
      clip.fire('playing');
      await Promise.resolve();
      expect(acknowledge).not.toHaveBeenCalled();
    });

    it('only logs a failed acknowledgement', async () => {
      const clip = fakeClip(false);
      playSpeech('SUQz', { createClip: () => clip, acknowledge: () => Promise.reject('not connected'), onEnded: () => {} });
      clip.fire('ended');
      await new Promise((resolve) => setTimeout(resolve, 0));
      expect(console.error).toHaveBeenCalledWith('ws_send_tts_done 失败:', 'not connected');
    });
  });
});
