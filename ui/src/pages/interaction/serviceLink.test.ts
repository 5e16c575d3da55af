import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../shell';
import { connectServiceLink } from './serviceLink';

vi.mock('../../shell', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  vi.useFakeTimers();
  invokeMock.mockReset();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => vi.useRealTimers());

describe('serviceLink', () => {
  describe('connectServiceLink', () => {
    it('retries every 2000 ms until a call succeeds, then stops', async () => {
      invokeMock.mockRejectedValueOnce('refused').mockRejectedValueOnce('refused').mockResolvedValue(null);
      connectServiceLink(() => {});
      await vi.advanceTimersByTimeAsync(0);
      expect(invokeMock).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1999);
      expect(invokeMock).toHaveBeenCalledTimes(1);
      await vi.advanceTimersByTimeAsync(1);
      expect(invokeMock).toHaveBeenCalledTimes(2);
      await vi.advanceTimersByTimeAsync(2000);
      expect(invokeMock).toHaveBeenCalledTimes(3);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(invokeMock).toHaveBeenCalledTimes(3);
      expect(invokeMock).toHaveBeenCalledWith('ws_connect');
      expect(console.error).toHaveBeenCalledWith('WS 连接失败:', 'refused');
      expect(console.log).toHaveBeenCalledWith('智能体 WS 已连接');
    });

    it.each([
      ['succeeds', () => invokeMock.mockResolvedValue(null)],
      ['fails', () => invokeMock.mockRejectedValue('refused')],
    ])('runs the follow-up once after the first attempt, which %s', async (_name, arrange) => {
      arrange();
      const afterFirst = vi.fn();
      connectServiceLink(afterFirst);
      expect(afterFirst).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(10_000);
      expect(afterFirst).toHaveBeenCalledTimes(1);
    });

    it('stops retrying once stopped', async () => {
      invokeMock.mockRejectedValue('refused');
      const stop = connectServiceLink(() => {});
      await vi.advanceTimersByTimeAsync(0);
      stop();
      await vi.advanceTimersByTimeAsync(10_000);
      expect(invokeMock).toHaveBeenCalledTimes(1);
    });
  });
});
