// Which of the two page languages is in force: the user's choice in the settings, else the
// system's (the core reads the locale: LC_ALL, LC_MESSAGES, LANG).

export type Language = 'zh-CN' | 'en';
export const LANGUAGES: readonly Language[] = ['zh-CN', 'en'];

// Local-storage key of the user's choice; absent means "follow the system". Every window sees a
// change as a "storage" event and switches at once.
export const LANGUAGE_KEY = 'velkora_language';

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

// A locale tag as the pages' language: zh* → Chinese, anything else English.
export function languageOfTag(tag: string | null | undefined): Language {
  return tag?.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}

export function chosenLanguage(stored: string | null, system: Language): Language {
  return isLanguage(stored) ? stored : system;
}
