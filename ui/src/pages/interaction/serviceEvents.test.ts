import { beforeEach, describe, expect, it, vi } from 'vitest';
import { handleServiceEvent, type WSEvent } from './serviceEvents';

beforeEach(() => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
});

describe('serviceEvents', () => {
  describe('handleServiceEvent', () => {
    it.each<[WSEvent, string[], object[]]>([
      [{ type: 'assistant_chunk', text: '你好' }, ['你好'], []],
      [{ type: 'assistant_text', text: '完整回复' }, ['完整回复'], []],
      [{ type: 'reminder', text: '提醒：喝水', data: { id: 1, late: false } }, ['提醒：喝水'], []],
      [{ type: 'tts_audio', audio: 'SUQz' }, [], [{ audio: 'SUQz', text: '', reply: 0 }]],
      [
        { type: 'tts_audio', audio: 'SUQz', text: '好。', data: { reply: 3, mood: 'happy', last: true } },
        [],
        [{ audio: 'SUQz', text: '好。', reply: 3, mood: 'happy', last: true }],
      ],
      [{ type: 'tts_audio', audio: 'SUQz', data: 'odd' }, [], [{ audio: 'SUQz', text: '', reply: 0 }]],
      [{ type: 'mood', name: 'happy', text: '好。' }, [], []],
      [{ type: 'user_text', text: '今天天气' }, [], []],
      [{ type: 'intent', data: { name: 'weather' } }, [], []],
      [{ type: 'command', name: 'sleep' }, [], []],
      [{ type: 'surprise', text: 'nothing' }, [], []],
      [{}, [], []],
    ])('%o', (event, shown, played) => {
      const showText = vi.fn();
      const playAudio = vi.fn();
      handleServiceEvent(event, { showText, playAudio });
      expect(showText.mock.calls.map(([text]) => text)).toEqual(shown);
      expect(playAudio.mock.calls.map(([clip]) => JSON.parse(JSON.stringify(clip)))).toEqual(played);
    });

    it.each<[WSEvent, string, unknown[]]>([
      [{ type: 'user_text', text: '今天天气' }, 'showHeard', ['今天天气']],
      [{ type: 'user_text', text: '' }, 'showHeard', []],
      [{ type: 'interrupt' }, 'silence', [undefined]],
      [{ type: 'error', text: '服务出错' }, 'showError', ['服务出错']],
      [{ type: 'error' }, 'showError', []],
    ])('hands %o to %s', (event, hook, calls) => {
      const hooks = { showText: vi.fn(), playAudio: vi.fn(), showHeard: vi.fn(), silence: vi.fn(), showError: vi.fn() };
      handleServiceEvent(event, hooks);
      expect(hooks[hook as keyof typeof hooks].mock.calls.map(([value]) => value)).toEqual(calls);
      expect(hooks.showText).not.toHaveBeenCalled();
    });

    it('passes a mood with its sentence', () => {
      const showMood = vi.fn();
      handleServiceEvent({ type: 'mood', name: 'sad', text: '可惜。' }, { showText: () => {}, playAudio: () => {}, showMood });
      expect(showMood).toHaveBeenCalledWith('sad', '可惜。');
    });

    it.each<[WSEvent, number]>([
      [{ type: 'assistant_text', text: '完整回复' }, 1],
      [{ type: 'user_text', text: '今天天气' }, 1],
      [{ type: 'assistant_chunk', text: '你好' }, 0],
      [{ type: 'mood', name: 'happy' }, 0],
    ])('tells of a stored turn: %o', (event, times) => {
      const conversationChanged = vi.fn();
      handleServiceEvent(event, { showText: () => {}, playAudio: () => {}, conversationChanged });
      expect(conversationChanged).toHaveBeenCalledTimes(times);
    });

    it.each<[WSEvent, string, unknown]>([
      [{ type: 'user_text', text: '今天天气' }, '语音识别:', '今天天气'],
      [{ type: 'intent', data: { name: 'weather' } }, '识别意图:', { name: 'weather' }],
      [{ type: 'command', name: 'sleep' }, '执行命令:', 'sleep'],
    ])('logs %o', (event, label, value) => {
      handleServiceEvent(event, { showText: () => {}, playAudio: () => {} });
      expect(console.log).toHaveBeenCalledWith(label, value);
    });
  });
});
