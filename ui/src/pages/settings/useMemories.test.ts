import { flushPromises, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent } from 'vue';
import { invoke } from '../../shell';
import { LIST_LIMIT, RETRY_MS, useMemories } from './useMemories';

vi.mock('../../shell', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

const ITEM = { id: 1, text: '我喜欢喝乌龙茶', kind: 'preference', importance: 4, source: 'user', created_at: '', updated_at: '' };
let answers: Record<string, (args: Record<string, unknown>) => unknown>;
let errors: [string, unknown][];

function mountMemories() {
  let memories!: ReturnType<typeof useMemories>;
  const Host = defineComponent({
    setup() {
      memories = useMemories((doing, error) => errors.push([doing, error]));
      return () => null;
    },
  });
  const wrapper = mount(Host);
  return { wrapper, memories: () => memories };
}

const calls = (cmd: string) => invokeMock.mock.calls.filter(([name]) => name === cmd).map(([, args]) => args);

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  errors = [];
  answers = {
    get_memories: () => ({ items: [ITEM] }),
    get_memory_settings: () => ({ enabled: false, embeddings: false, embedding_model: '' }),
  };
  invokeMock.mockImplementation(async (cmd, args = {}) => {
    const answer = answers[cmd];
    if (!answer) throw new Error(`unexpected ${cmd}`);
    return answer(args);
  });
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  invokeMock.mockReset();
});

describe('useMemories', () => {
  it('lists everything and reads the switch when mounted', async () => {
    const { memories } = mountMemories();
    await flushPromises();
    expect(calls('get_memories')).toEqual([{ query: '', limit: LIST_LIMIT }]);
    expect(memories().items.value).toEqual([ITEM]);
    expect(memories().enabled.value).toBe(false);
  });

  it('searches once typing pauses, with the trimmed query', async () => {
    const { memories } = mountMemories();
    await flushPromises();
    for (const typed of ['乌', '乌龙', ' 乌龙 ']) {
      memories().query.value = typed;
      await vi.advanceTimersByTimeAsync(100);
    }
    await vi.advanceTimersByTimeAsync(300);
    expect(calls('get_memories')).toEqual([{ query: '', limit: LIST_LIMIT }, { query: '乌龙', limit: LIST_LIMIT }]);
  });

  it('a refused change is reported with what was being done, and the list is not read again', async () => {
    answers.update_memory = () => Promise.reject('Server returned error: 409 Conflict - 已经有一条相同内容的记忆');
    const { memories } = mountMemories();
    await flushPromises();
    expect(await memories().update(1, { text: '重复' })).toBe(false);
    expect(errors).toEqual([['save', 'Server returned error: 409 Conflict - 已经有一条相同内容的记忆']]);
    expect(calls('get_memories')).toHaveLength(1);
  });

  it('a change that went through lists again', async () => {
    answers.add_memory = ({ memory }) => ({ ...ITEM, ...(memory as object), id: 2 });
    const { memories } = mountMemories();
    await flushPromises();
    expect(await memories().add('下周五面试', { kind: 'plan' })).toBe(true);
    expect(calls('add_memory')).toEqual([{ memory: { kind: 'plan', text: '下周五面试' } }]);
    expect(calls('get_memories')).toHaveLength(2);
  });

  it('an unreachable service shows as such, and is asked again, less often, until it answers', async () => {
    answers.get_memories = () => Promise.reject('Failed to send request: connect: Connection refused');
    const { wrapper, memories } = mountMemories();
    await flushPromises();
    expect(memories().unreachable.value).toBe(true);
    expect(calls('get_memory_settings')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(RETRY_MS);
    expect(calls('get_memories')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(RETRY_MS);
    expect(calls('get_memories')).toHaveLength(2); // the second wait is twice as long

    answers.get_memories = () => ({ items: [ITEM] });
    await vi.advanceTimersByTimeAsync(RETRY_MS);
    expect(memories().unreachable.value).toBe(false);
    expect(memories().items.value).toEqual([ITEM]);
    expect(memories().enabled.value).toBe(false); // the switch is read once the service answers
    await vi.advanceTimersByTimeAsync(RETRY_MS * 30);
    expect(calls('get_memories')).toHaveLength(3);
    wrapper.unmount();
  });
});
