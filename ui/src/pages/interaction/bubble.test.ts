import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createBubble } from './bubble';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('bubble', () => {
  describe('show', () => {
    it('hides after the given seconds', () => {
      const bubble = createBubble();
      bubble.show('思考中...', 10);
      vi.advanceTimersByTime(9999);
      expect(bubble.state).toEqual({ visible: true, text: '思考中...' });
      vi.advanceTimersByTime(1);
      expect(bubble.state.visible).toBe(false);
    });

    it('with seconds replaces the pending hide', () => {
      const bubble = createBubble();
      bubble.show('思考中...', 10);
      vi.advanceTimersByTime(6000);
      bubble.show('回复', 10);
      vi.advanceTimersByTime(9999);
      expect(bubble.state).toEqual({ visible: true, text: '回复' });
      vi.advanceTimersByTime(1);
      expect(bubble.state.visible).toBe(false);
    });

    it('without seconds leaves the pending hide running, which hides the new text too', () => {
      const bubble = createBubble();
      bubble.show('思考中...', 10);
      vi.advanceTimersByTime(4000);
      bubble.show('事件文字');
      expect(bubble.state).toEqual({ visible: true, text: '事件文字' });
      vi.advanceTimersByTime(6000);
      expect(bubble.state.visible).toBe(false);
    });

    it('without seconds and no pending hide stays', () => {
      const bubble = createBubble();
      bubble.show('第一段');
      bubble.show('第二段');
      vi.advanceTimersByTime(60_000);
      expect(bubble.state).toEqual({ visible: true, text: '第二段' });
    });
  });

  describe('hide and dispose', () => {
    it('hide keeps the pending timer, which may hide text shown later', () => {
      const bubble = createBubble();
      bubble.show('a', 10);
      bubble.hide();
      expect(bubble.state.visible).toBe(false);
      vi.advanceTimersByTime(5000);
      bubble.show('b');
      vi.advanceTimersByTime(5000);
      expect(bubble.state.visible).toBe(false);
    });

    it('dispose cancels the pending hide', () => {
      const bubble = createBubble();
      bubble.show('a', 10);
      bubble.dispose();
      vi.advanceTimersByTime(20_000);
      expect(bubble.state.visible).toBe(true);
    });
  });
});
