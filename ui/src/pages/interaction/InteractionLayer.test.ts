import { flushPromises, mount, type VueWrapper } from '@vue/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke, listen } from '../../shell';
import Input from './Input.vue';
import InteractionLayer from './InteractionLayer.vue';

vi.mock('../../shell', () => ({
  invoke: vi.fn(),
  listen: vi.fn(),
  currentWindow: () => ({ label: 'main' }),
}));
const invokeMock = vi.mocked(invoke);
const listenMock = vi.mocked(listen);

const AI_SETTINGS = { platform: 'ollama', model: 'qwen3:8b', base_url: 'http://localhost:11434', api_key: '', system_prompt: '' };

type Handler = (message: { event: string; payload: unknown }) => void;
let answers: Record<string, () => Promise<unknown>>;
let handlers: Record<string, Handler>;
const pushEvent = (message: { event: string; payload: unknown }) => handlers[message.event](message);
let wrapper: VueWrapper;

// The audio elements the page creates, driven by the test.
class FakeAudio {
  static created: FakeAudio[] = [];
  private listeners: Record<string, (() => void)[]> = {};
  constructor(readonly src: string) {
    FakeAudio.created.push(this);
  }
  addEventListener(type: string, listener: () => void) {
    (this.listeners[type] ??= []).push(listener);
  }
  paused = false;
  play() {
    return Promise.resolve();
  }
  pause() {
    this.paused = true;
  }
  removeAttribute() {}
  load() {}
  fire(type: string) {
    for (const listener of this.listeners[type] ?? []) listener();
  }
}

beforeEach(async () => {
  vi.spyOn(console, 'log').mockImplementation(() => {});
  vi.spyOn(console, 'error').mockImplementation(() => {});
  FakeAudio.created = [];
  vi.stubGlobal('Audio', FakeAudio);
  answers = {
    ws_is_connected: () => Promise.resolve(true),
    ws_send_tts_done: () => Promise.resolve(null),
    get_settings: () => Promise.resolve(AI_SETTINGS),
  };
  handlers = {};
  invokeMock.mockReset().mockImplementation((cmd: string) => (answers[cmd] ?? (() => Promise.reject(`no ${cmd}`)))() as never);
  listenMock.mockReset().mockImplementation((event, handler) => {
    handlers[event] = handler as Handler;
    return Promise.resolve(() => {});
  });
  wrapper = mount(InteractionLayer, { attachTo: document.body });
  await flushPromises();
});

afterEach(() => {
  wrapper.unmount();
  vi.unstubAllGlobals();
});

const bubble = () => ({
  text: wrapper.find('.bubble-text').text(),
  visible: wrapper.find('.bubble').classes().includes('visible'),
});
const chatCalls = () => invokeMock.mock.calls.filter(([cmd]) => cmd === 'chat');

// Types into the chat input and presses Enter, as the user does.
async function send(text: string) {
  const textarea = wrapper.findComponent(Input).find('textarea');
  await textarea.setValue(text);
  await textarea.trigger('keydown', { key: 'Enter', keyCode: 13 });
  await flushPromises();
}

describe('InteractionLayer', () => {
  describe('start-up notice', () => {
    it('shows what start-up has to tell in the bubble', async () => {
      wrapper.unmount();
      answers.get_startup_notice = () => Promise.resolve('笔记数据库已损坏');
      wrapper = mount(InteractionLayer, { attachTo: document.body });
      await flushPromises();
      expect(bubble()).toEqual({ text: '笔记数据库已损坏', visible: true });
    });

    it('shows nothing when there is no notice', () => {
      expect(bubble().visible).toBe(false);
    });
  });

  describe('typed messages', () => {
    it('sends the text as typed with the settings key and shows the reply', async () => {
      let reply!: (text: string) => void;
      answers.chat = () => new Promise((resolve) => (reply = resolve));
      await send('  你好 ');
      expect(bubble()).toEqual({ text: '思考中...', visible: true });
      reply('你好呀');
      await flushPromises();
      expect(bubble()).toEqual({ text: '你好呀', visible: true });
      expect(chatCalls()).toEqual([['chat', { message: '  你好 ', key: 'ai_settings' }]]);
    });

    it.each([
      ['a string error', 'Failed to connect: connection refused', '后端服务暂时不可用：Failed to connect: connection refused'],
      ['another value', { code: 7 }, '后端服务暂时不可用：{"code":7}'],
    ])('shows a failed request with %s', async (_name, error, shown) => {
      answers.chat = () => Promise.reject(error);
      await send('你好');
      expect(bubble()).toEqual({ text: shown, visible: true });
    });

    it('answers blank text itself, and the next message goes out normally', async () => {
      answers.chat = () => Promise.resolve('回复');
      const input = wrapper.findComponent(Input);
      await send('   ');
      expect(bubble().text).toBe('很高兴见到你');
      expect(chatCalls()).toEqual([]);
      expect(input.emitted('success')).toHaveLength(1);
      expect(input.find('textarea').element.value).toBe('');
      await send('第二条');
      expect(chatCalls()).toHaveLength(1);
      expect(bubble().text).toBe('回复');
    });
  });

  describe('an AI that is not set up', () => {
    const setupButton = () => wrapper.find('.bubble-action button');

    it.each([
      ['no AI settings stored', () => Promise.resolve(null)],
      ['no model chosen', () => Promise.resolve({ ...AI_SETTINGS, model: ' ' })],
    ])('greets with the way to the AI panel and answers chat with it when %s', async (_name, stored) => {
      answers.get_settings = stored;
      wrapper.unmount();
      wrapper = mount(InteractionLayer, { attachTo: document.body });
      await flushPromises();
      expect(bubble().text).toContain('先设置好 AI');
      expect(setupButton().text()).toBe('去设置 AI');

      await send('你好');
      expect(bubble().text).toContain('AI 还没有设置');
      expect(bubble().text).not.toContain('后端服务暂时不可用');
      expect(chatCalls()).toEqual([]);

      await setupButton().trigger('click');
      expect(localStorage.getItem('velkora_settings_panel')).toMatch(/^ai:\d+$/);
      expect(invokeMock).toHaveBeenCalledWith('open_window', { label: 'setting' });
    });

    it("takes the core's own not-configured error for what it is", async () => {
      answers.chat = () => Promise.reject('请先在设置中配置AI参数');
      await send('你好');
      expect(bubble().text).toContain('AI 还没有设置');
      expect(setupButton().exists()).toBe(true);
    });

    it('shows no setup button with an ordinary reply', async () => {
      answers.chat = () => Promise.resolve('你好呀');
      await send('你好');
      expect(setupButton().exists()).toBe(false);
    });
  });

  describe('service events', () => {
    it('shows assistant text, replacing what the bubble showed', async () => {
      pushEvent({ event: 'ws-event', payload: { type: 'assistant_chunk', text: '第一段' } });
      pushEvent({ event: 'ws-event', payload: { type: 'assistant_chunk', text: '第二段' } });
      await flushPromises();
      expect(bubble()).toEqual({ text: '第二段', visible: true });
    });

    it('plays clips in order, acknowledges each once, and hides the bubble a moment after the last', async () => {
      vi.useFakeTimers();
      pushEvent({ event: 'ws-event', payload: { type: 'assistant_text', text: '说话中' } });
      pushEvent({ event: 'ws-event', payload: { type: 'tts_audio', audio: 'AAA', data: { reply: 1, last: false } } });
      pushEvent({ event: 'ws-event', payload: { type: 'tts_audio', audio: 'BBB', data: { reply: 1, last: true } } });
      await flushPromises();
      expect(FakeAudio.created.map((audio) => audio.src)).toEqual(['data:audio/mp3;base64,AAA']);
      const acknowledgements = () => invokeMock.mock.calls.filter(([cmd]) => cmd === 'ws_send_tts_done').length;
      expect(acknowledgements()).toBe(0);

      FakeAudio.created[0].fire('error');
      await flushPromises();
      expect(acknowledgements()).toBe(1);
      expect(FakeAudio.created.map((audio) => audio.src)).toHaveLength(2);
      FakeAudio.created[1].fire('playing');
      await vi.advanceTimersByTimeAsync(20_000); // longer than the bubble's own time: speech keeps it up
      expect(bubble().visible).toBe(true);

      FakeAudio.created[1].fire('ended');
      FakeAudio.created[1].fire('ended');
      await flushPromises();
      expect(acknowledgements()).toBe(2);
      expect(bubble().visible).toBe(true);
      await vi.advanceTimersByTimeAsync(2000);
      expect(bubble().visible).toBe(false);
      vi.useRealTimers();
    });

    it('a click on the character while it speaks stops it and tells the service', async () => {
      pushEvent({ event: 'ws-event', payload: { type: 'tts_audio', audio: 'AAA', data: { reply: 1, last: false } } });
      await flushPromises();
      FakeAudio.created[0].fire('playing');
      answers.ws_send = () => Promise.resolve(null);
      await wrapper.find('.live2d-container').trigger('mousedown', { button: 0 });
      await flushPromises();
      expect(FakeAudio.created[0].paused).toBe(true);
      expect(invokeMock.mock.calls).toContainEqual(['ws_send', { data: { type: 'interrupt' } }]);
      pushEvent({ event: 'ws-event', payload: { type: 'tts_audio', audio: 'BBB', data: { reply: 1, last: true } } });
      await flushPromises();
      expect(FakeAudio.created).toHaveLength(1);
    });
  });

  describe('keys', () => {
    it.each(['Enter', '/'])('%s opens the chat input', async (key) => {
      window.dispatchEvent(new KeyboardEvent('keydown', { key }));
      await flushPromises();
      expect(wrapper.findComponent(Input).find('.chat-input').isVisible()).toBe(true);
    });
  });

  describe('link state', () => {
    it('tells the user while the link to the service stays down', async () => {
      vi.useFakeTimers();
      try {
        pushEvent({ event: 'ws-link', payload: { connected: false } });
        await vi.advanceTimersByTimeAsync(5000);
        expect(wrapper.find('.link-notice').text()).toBe('智能体服务未连接');
        pushEvent({ event: 'ws-link', payload: { connected: true } });
        await flushPromises();
        expect(wrapper.find('.link-notice').exists()).toBe(false);
      } finally {
        vi.useRealTimers();
      }
    });

    it('says so when the service stays stopped, until the link is up again', async () => {
      vi.useFakeTimers();
      try {
        pushEvent({ event: 'ws-link', payload: { connected: false, stopped: true } });
        await vi.advanceTimersByTimeAsync(5000);
        expect(wrapper.find('.link-notice').text()).toBe('智能体服务已停止，请在设置中重新启动');
        pushEvent({ event: 'ws-link', payload: { connected: true } });
        await flushPromises();
        expect(wrapper.find('.link-notice').exists()).toBe(false);
        pushEvent({ event: 'ws-link', payload: { connected: false } });
        await vi.advanceTimersByTimeAsync(5000);
        expect(wrapper.find('.link-notice').text()).toBe('智能体服务未连接');
      } finally {
        vi.useRealTimers();
      }
    });
  });

  describe('context menu', () => {
    const layer = () => wrapper.find('.interaction-layer');
    const entries = () => wrapper.findAll('.context-menu li').map((entry) => entry.text());

    it('toggles on right click and closes on a left click', async () => {
      await layer().trigger('contextmenu', { clientX: 50, clientY: 60 });
      expect(entries()).toEqual(['AI会话', '对话记录', '显示背景图', '便签', '设置', '隐藏']);
      await layer().trigger('contextmenu', { clientX: 50, clientY: 60 });
      expect(entries()).toEqual([]);
      await layer().trigger('contextmenu', { clientX: 50, clientY: 60 });
      await layer().trigger('click');
      expect(entries()).toEqual([]);
    });

    it('names the background entry after what it will do', async () => {
      await layer().trigger('contextmenu');
      await wrapper.findAll('.context-menu li')[2].trigger('click');
      expect(entries()).toEqual([]);
      await layer().trigger('contextmenu');
      expect(entries()[2]).toBe('隐藏背景图');
    });

    it.each([
      [3, ['open_window', { label: 'note-management' }]],
      [4, ['open_window', { label: 'setting' }]],
      [5, ['hide_window', { window: 'main' }]],
    ])('entry %i calls %j', async (index, call) => {
      answers.open_window = () => Promise.resolve(null);
      answers.hide_window = () => Promise.resolve(null);
      await layer().trigger('contextmenu');
      await wrapper.findAll('.context-menu li')[index].trigger('click');
      await flushPromises();
      expect(invokeMock.mock.calls).toContainEqual(call);
      expect(entries()).toEqual([]);
    });
  });

  describe('conversation', () => {
    const turns = () => wrapper.findAll('.turn').map((turn) => [turn.find('.who').text(), turn.find('.turn-text').text()]);
    let stored: { role: string; content: string; at: string }[];

    beforeEach(() => {
      stored = [{ role: 'user', content: '你好', at: '2026-12-15T09:00:00Z' }];
      answers.get_conversation = () => Promise.resolve({ summary: '', messages: stored });
    });

    it.each([
      ['the menu', async () => (await wrapper.find('.interaction-layer').trigger('contextmenu'), wrapper.findAll('.context-menu li')[1].trigger('click'))],
      ['the bubble', () => wrapper.find('.bubble-history').trigger('click')],
    ])('opens from %s, lists the stored turns and follows new ones until closed', async (_from, open) => {
      await open();
      await vi.waitFor(() => expect(turns()).toEqual([['你', '你好']]), { timeout: 5000 });

      stored = [...stored, { role: 'assistant', content: '你好呀！', at: '2026-12-15T09:00:02Z' }];
      handlers['ws-event']({ event: 'ws-event', payload: { type: 'assistant_text', text: '你好呀！' } });
      await flushPromises();
      expect(turns()).toEqual([['你', '你好'], ['伙伴', '你好呀！']]);

      await wrapper.find('.conversation-close').trigger('click');
      const reads = invokeMock.mock.calls.filter(([cmd]) => cmd === 'get_conversation').length;
      handlers['ws-event']({ event: 'ws-event', payload: { type: 'assistant_text', text: '又一句' } });
      await flushPromises();
      expect(wrapper.find('.conversation').exists()).toBe(false);
      expect(invokeMock.mock.calls.filter(([cmd]) => cmd === 'get_conversation').length).toBe(reads);
    });
  });
});
