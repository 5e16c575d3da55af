import { enableAutoUnmount, mount } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSSRApp, defineComponent, nextTick, ref } from 'vue';
import { renderToString } from 'vue/server-renderer';
import { invoke } from '../../shell';
import { LEVEL_PAUSE_MS, meterFill, useMicLevel } from './useMicLevel';

vi.mock('../../shell', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

enableAutoUnmount(afterEach);

const shown = ref(true);
const settings = ref({ input_device: '', stt_engine: 'pocketsphinx', stt_base_url: '', stt_api_key: '', stt_model: '', stt_language: '' });
let answer: () => unknown;

function levelHost() {
  const host: { level?: ReturnType<typeof useMicLevel> } = {};
  const Host = defineComponent({
    setup() {
      host.level = useMicLevel(shown, () => ({ ...settings.value, tts_engine: 'not sent' }));
      return () => null;
    },
  });
  return { Host, level: () => host.level! };
}

function mountLevel() {
  const { Host, level } = levelHost();
  return { wrapper: mount(Host), level };
}

const questions = () => invokeMock.mock.calls.filter(([cmd]) => cmd === 'get_voice_level').length;

function setVisibility(state: 'visible' | 'hidden'): void {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state });
  document.dispatchEvent(new Event('visibilitychange'));
}

beforeEach(() => {
  vi.useFakeTimers();
  invokeMock.mockReset();
  shown.value = true;
  settings.value = { ...settings.value, input_device: '' };
  setVisibility('visible');
  answer = () => ({ level: 0.1, problem: null });
  invokeMock.mockImplementation(async () => answer());
});

afterEach(() => {
  vi.useRealTimers();
});

describe('useMicLevel', () => {
  it('asks a few times a second, one question at a time, while the panel is shown', async () => {
    const { level } = mountLevel();
    await vi.advanceTimersByTimeAsync(0);
    expect(questions()).toBe(1);
    expect(level().level.value).toBe(0.1);
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 4);
    expect(questions()).toBe(5);

    let finish!: (value: unknown) => void;
    invokeMock.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 10);
    expect(questions()).toBe(6); // a slow answer holds the next question back
    finish({ level: 0.5, problem: null });
    await vi.advanceTimersByTimeAsync(0);
    expect(level().level.value).toBe(0.5);
  });

  it('asks with the input settings the panel shows at the time of each question', async () => {
    mountLevel();
    await vi.advanceTimersByTimeAsync(0);
    settings.value = { ...settings.value, input_device: 'USB Mic' }; // changed, not saved
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS);
    const asked = invokeMock.mock.calls.filter(([cmd]) => cmd === 'get_voice_level').map(([, args]) => args);
    expect(asked).toEqual([
      { settings: { ...settings.value, input_device: '' } },
      { settings: settings.value }, // only the input settings: nothing else of the form goes
    ]);
  });

  it.each<[string, () => void | Promise<void>]>([
    ['the panel is hidden', () => void (shown.value = false)],
    ['the window is hidden', () => setVisibility('hidden')],
  ])('stops when %s and starts again when it is back', async (_, hide) => {
    const { level } = mountLevel();
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 2);
    await hide();
    await nextTick();
    const before = questions();
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 20);
    expect(questions()).toBe(before);
    expect(level().level.value).toBe(0);

    shown.value = true;
    setVisibility('visible');
    await vi.advanceTimersByTimeAsync(0);
    expect(questions()).toBe(before + 1);
  });

  it('stops for good when unmounted, even with a question still out', async () => {
    let finish!: (value: unknown) => void;
    invokeMock.mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    const { wrapper } = mountLevel();
    await vi.advanceTimersByTimeAsync(0);
    wrapper.unmount();
    finish({ level: 0.3, problem: null });
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 20);
    expect(questions()).toBe(1);
  });

  it('asks nothing when the panel is rendered outside a page, as the build renders it for its styles', async () => {
    await renderToString(createSSRApp(levelHost().Host));
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS * 4);
    expect(questions()).toBe(0);
  });

  it('says why there is no microphone, and when the service does not answer', async () => {
    answer = () => ({ level: 0, problem: '没有找到麦克风' });
    const { level } = mountLevel();
    await vi.advanceTimersByTimeAsync(0);
    expect(level().problem.value?.problem).toBe('没有找到麦克风');
    expect(level().unreachable.value).toBe(false);
    answer = () => {
      throw new Error('连接失败');
    };
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS);
    expect(level().unreachable.value).toBe(true);
    expect(questions()).toBe(2);
    await vi.advanceTimersByTimeAsync(LEVEL_PAUSE_MS);
    expect(questions()).toBe(3); // keeps asking: the service may come up
  });

  it.each([
    [0, 0],
    [-1, 0],
    [Number.NaN, 0],
    [0.001, 0],
    [0.01, 1 / 3],
    [0.1, 2 / 3],
    [1, 1],
    [2, 1],
  ])('meter fill of level %d is %d', (level, fill) => {
    expect(meterFill(level)).toBeCloseTo(fill, 6);
  });
});
