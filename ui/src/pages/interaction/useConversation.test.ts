import { flushPromises } from '@vue/test-utils';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../shell';
import { messageTime, readConversation } from './conversation';
import { useConversation } from './useConversation';

vi.mock('../../shell', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

const message = (content: string) => ({ role: 'assistant', content, at: '2026-12-15T09:00:00Z' });

beforeEach(() => {
  invokeMock.mockReset();
});

describe('conversation', () => {
  it.each([
    ['a whole answer', { summary: '早先', messages: [message('好')] }, { summary: '早先', messages: [message('好')] }],
    ['malformed messages left out', { messages: [message('好'), { role: 'system', content: 'x', at: '' }, { role: 'user' }, null] }, { summary: '', messages: [message('好')] }],
    ['not an object', 'oops', { summary: '', messages: [] }],
  ])('reads %s', (_name, answer, expected) => {
    expect(readConversation(answer)).toEqual(expected);
  });

  it('shows the time of day for today and the date for older messages', () => {
    const now = new Date('2026-12-15T12:00:00');
    expect(messageTime(new Date('2026-12-15T09:05:00').toISOString(), 'en', now)).toMatch(/09:05/);
    expect(messageTime(new Date('2026-12-01T09:05:00').toISOString(), 'en', now)).toMatch(/Dec 1.*09:05/);
    expect(messageTime('not a time', 'en', now)).toBe('');
  });

  it('keeps only the newest read and reads nothing while closed', async () => {
    const answers: ((value: unknown) => void)[] = [];
    invokeMock.mockImplementation(() => new Promise((resolve) => answers.push(resolve)) as never);
    const conversation = useConversation();
    await conversation.refresh();
    expect(invokeMock).not.toHaveBeenCalled();

    conversation.show();
    void conversation.refresh();
    answers[1]!({ summary: '', messages: [message('新')] });
    answers[0]!({ summary: '', messages: [message('旧')] });
    await flushPromises();
    expect(conversation.state.conversation.messages.map((m) => m.content)).toEqual(['新']);
    expect(conversation.state.loading).toBe(false);
  });

  it('shows a failed clear and keeps the list', async () => {
    invokeMock.mockResolvedValueOnce({ summary: '', messages: [message('好')] }).mockRejectedValueOnce('服务未运行');
    const conversation = useConversation();
    conversation.show();
    await flushPromises();
    await conversation.clear();
    expect(conversation.state.error).toBe('服务未运行');
    expect(conversation.state.conversation.messages).toHaveLength(1);
  });
});
