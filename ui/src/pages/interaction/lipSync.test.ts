import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createLipSync, LIP_SYNC_FPS, loudnessEnvelope, mouthOpening } from './lipSync';

describe('lipSync', () => {
  describe('loudnessEnvelope', () => {
    it.each<[string, number[], number[]]>([
      ['silence stays closed', [0, 0, 0, 0], [0, 0]],
      ['the loudest frame is 1', [0.5, -0.5, 0.25, -0.25], [1, 0.5]],
      ['a short last frame counts its own samples', [0.2, -0.2, 0.4], [0.5, 1]],
      ['empty audio has no frames', [], []],
    ])('%s', (_name, samples, expected) => {
      const envelope = loudnessEnvelope(new Float32Array(samples), 2 * LIP_SYNC_FPS);
      expect([...envelope].map((value) => Number(value.toFixed(3)))).toEqual(expected);
    });
  });

  describe('mouthOpening', () => {
    it('opens quickly, closes a little slower, and never passes fully open', () => {
      const opened = mouthOpening(0, 1);
      expect(opened).toBeGreaterThan(0.5);
      expect(1 - mouthOpening(1, 0)).toBeGreaterThan(0);
      expect(mouthOpening(1, 0)).toBeGreaterThan(1 - opened);
      expect(mouthOpening(1, 5)).toBe(1);
    });
  });

  describe('createLipSync', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('follows the playing position, and closes the mouth when stopped', async () => {
      const rate = 8000;
      const loudSecond = Float32Array.from({ length: rate }, (_, i) => (i % 2 ? 0.8 : -0.8));
      const samples = new Float32Array(2 * rate);
      samples.set(loudSecond, 0); // loud, then silent
      const mouth: number[] = [];
      const lipSync = createLipSync({ decode: async () => ({ samples, sampleRate: rate }), setMouth: (value) => mouth.push(value) });
      const element = { currentTime: 0.2 };
      lipSync.follow('QQ', element);
      await vi.advanceTimersByTimeAsync(200);
      expect(Math.max(...mouth)).toBeGreaterThan(0.9);
      element.currentTime = 1.5;
      await vi.advanceTimersByTimeAsync(300);
      expect(mouth.at(-1)).toBeLessThan(0.05);
      lipSync.stop();
      const updates = mouth.length;
      await vi.advanceTimersByTimeAsync(300);
      expect(mouth.length).toBe(updates);
      expect(mouth.at(-1)).toBe(0);
    });

    it('ignores a clip whose decoding ends after it was stopped', async () => {
      let finish: (value: { samples: Float32Array; sampleRate: number }) => void = () => {};
      const mouth: number[] = [];
      const lipSync = createLipSync({ decode: () => new Promise((resolve) => (finish = resolve)), setMouth: (v) => mouth.push(v) });
      lipSync.follow('QQ', { currentTime: 0 });
      lipSync.stop();
      finish({ samples: new Float32Array([1, 1]), sampleRate: 2 });
      await vi.advanceTimersByTimeAsync(500);
      expect(mouth).toEqual([0]);
    });
  });
});
