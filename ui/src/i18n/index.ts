// The pages' two languages: one catalogue each, the language chosen at start and followed in
// every window when the user switches.
import { computed, ref, watchEffect } from 'vue';
import { createI18n } from 'vue-i18n';
import { invoke } from '../shell';
import en from './en';
import { chosenLanguage, isLanguage, LANGUAGE_KEY, languageOfTag, type Language } from './language';
import zhCN from './zh-CN';

export type { Language };

const SYSTEM_LANGUAGE_WAIT_MS = 2000;

export const i18n = createI18n({
  legacy: false,
  locale: 'zh-CN',
  fallbackLocale: 'zh-CN',
  messages: { 'zh-CN': zhCN, en },
  // Texts are plain sentences; none of them is HTML.
  warnHtmlMessage: false,
});

// Shorthand for scripts outside components (toasts, computed labels).
export const t = i18n.global.t;

// The system's language as the core reports it; the browser's when the core cannot be asked.
const systemLanguage = ref<Language>(languageOfTag(typeof navigator === 'undefined' ? null : navigator.language));
// What the user picked in the settings, or null for "follow the system".
export const storedChoice = ref<Language | null>(readStoredChoice());

export const language = computed<Language>(() => chosenLanguage(storedChoice.value, systemLanguage.value));

function readStoredChoice(): Language | null {
  try {
    const stored = localStorage.getItem(LANGUAGE_KEY);
    return isLanguage(stored) ? stored : null;
  } catch {
    return null;
  }
}

// Sets the user's choice (null: follow the system) here and, through the storage event, in
// every other window.
export function chooseLanguage(choice: Language | null): void {
  storedChoice.value = choice;
  if (choice === null) localStorage.removeItem(LANGUAGE_KEY);
  else localStorage.setItem(LANGUAGE_KEY, choice);
}

// Starts following the language; resolves once the system's language is known, so the first
// paint is already in the right language.
export async function startLanguage(): Promise<void> {
  watchEffect(() => {
    i18n.global.locale.value = language.value;
    document.documentElement.lang = language.value;
  });
  window.addEventListener('storage', (event) => {
    if (event.key === LANGUAGE_KEY || event.key === null) storedChoice.value = readStoredChoice();
  });
  // A page whose core does not answer soon still mounts, in the browser's language.
  const timeout = new Promise<never>((_, reject) => setTimeout(() => reject(new Error('no answer')), SYSTEM_LANGUAGE_WAIT_MS));
  try {
    systemLanguage.value = languageOfTag(await Promise.race([invoke<string>('get_language'), timeout]));
  } catch (error) {
    console.error('get_language failed:', error);
  }
}

// Keeps the document's (and so the window's) title in the current language.
export function usePageTitle(key: string): void {
  if (typeof document === 'undefined') return; // pages rendered at build time for their styles
  watchEffect(() => {
    document.title = t(key);
  });
}
