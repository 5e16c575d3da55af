import { describe, expect, it } from 'vitest';
import { createI18n } from 'vue-i18n';
import en from '../../i18n/en';
import zhCN from '../../i18n/zh-CN';
import type { VoiceProblemAnswer } from '../../app/voiceApi';
import { problemText } from './voiceProblem';

const i18n = createI18n({ legacy: false, locale: 'en', messages: { en, 'zh-CN': zhCN } });
const say = (locale: 'en' | 'zh-CN', answer: VoiceProblemAnswer) => {
  i18n.global.locale.value = locale;
  return problemText(answer, i18n.global.t);
};

const unopenable = {
  problem: '无法打开麦克风：[Errno -9996] Invalid input device',
  problem_code: 'microphone_unopenable',
  problem_detail: '[Errno -9996] Invalid input device',
};

describe('problemText', () => {
  it.each<[string, 'en' | 'zh-CN', VoiceProblemAnswer, string | null]>([
    ['a known code in English, with its detail', 'en', unopenable, 'The microphone cannot be opened: [Errno -9996] Invalid input device'],
    // The Chinese page says what the service said.
    ['a known code in Chinese', 'zh-CN', unopenable, unopenable.problem],
    ['no microphone', 'en', { problem: '没有找到麦克风', problem_code: 'no_microphone', problem_detail: '' }, 'No microphone was found'],
    // A reason this page does not know yet, or a service that sends no code: its own words.
    ['an unknown code', 'en', { problem: '新的原因', problem_code: 'something_new', problem_detail: '' }, '新的原因'],
    ['no code', 'en', { problem: '没有安装 python3-pyaudio' }, '没有安装 python3-pyaudio'],
    ['no problem', 'en', { problem: null, problem_code: null, problem_detail: null }, null],
  ])('%s', (_, locale, answer, shown) => {
    expect(say(locale, answer)).toBe(shown);
  });
});
