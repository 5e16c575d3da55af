import { describe, expect, it } from 'vitest';
import { chosenLanguage, languageOfTag } from './language';
import en from './en';
import zhCN from './zh-CN';

describe('language', () => {
  it('takes zh* as Chinese and anything else as English', () => {
    const cases: [string | null, string][] = [
      ['zh-CN', 'zh-CN'],
      ['zh_TW.UTF-8', 'zh-CN'],
      ['ZH', 'zh-CN'],
      ['en', 'en'],
      ['de-DE', 'en'],
      ['', 'en'],
      [null, 'en'],
    ];
    for (const [tag, expected] of cases) expect(languageOfTag(tag), String(tag)).toBe(expected);
  });

  it('prefers a stored choice and ignores a stored value that is no language', () => {
    expect(chosenLanguage('en', 'zh-CN')).toBe('en');
    expect(chosenLanguage(null, 'zh-CN')).toBe('zh-CN');
    expect(chosenLanguage('fr', 'en')).toBe('en');
  });
});

// Every text of one catalogue exists in the other, and no English text carries Chinese.
function leaves(messages: object, prefix = ''): Map<string, string> {
  const found = new Map<string, string>();
  for (const [key, value] of Object.entries(messages)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') found.set(path, value);
    else for (const [inner, text] of leaves(value as object, path)) found.set(inner, text);
  }
  return found;
}

describe('catalogues', () => {
  const chinese = leaves(zhCN);
  const english = leaves(en);

  it('have the same keys', () => {
    expect([...english.keys()].sort()).toEqual([...chinese.keys()].sort());
  });

  it('keep each language to itself', () => {
    const han = /[\u3400-\u9fff]/;
    // Each language is named in its own words in both pickers.
    const untranslated = [...english]
      .filter(([key, text]) => key !== 'language.zh-CN' && han.test(text))
      .map(([key]) => key);
    expect(untranslated).toEqual([]);
  });

  it('keep the same placeholders in both languages', () => {
    const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((match) => match[1]).sort();
    for (const [key, text] of chinese) expect(placeholders(english.get(key) ?? ''), key).toEqual(placeholders(text));
  });
});

describe('the English catalogue at run time', () => {
  it('answers every key in English, without falling back to Chinese', async () => {
    const { i18n } = await import('./index');
    i18n.global.locale.value = 'en';
    try {
      const wrong = [...leaves(en)]
        .filter(([key, text]) => !/\{/.test(text) && i18n.global.t(key) !== text)
        .map(([key]) => `${key}: ${i18n.global.t(key)}`);
      expect(wrong).toEqual([]);
    } finally {
      i18n.global.locale.value = 'zh-CN';
    }
  });
});
