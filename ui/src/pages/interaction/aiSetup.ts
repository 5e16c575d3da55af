// Whether the AI can answer yet, and the way to the panel that sets it up.
import { errorText } from '../../app/errorText';
import { openWindow, WindowLabel } from '../../app/windows';
import { t } from '../../i18n';
import { invoke } from '../../shell';
import { settingsApi } from '../../app/settingsApi';

// The core's answer to "chat" while no AI settings are stored.
export const NOT_CONFIGURED_ERROR = '请先在设置中配置AI参数';

// Local-storage key naming the settings panel to show; the settings window follows its changes.
export const SETTINGS_PANEL_KEY = 'velkora_settings_panel';

export interface AiFields {
  platform?: string;
  model?: string;
  base_url?: string;
}

// A chat can reach a model only with a platform, a model and an address.
export function isAiConfigured(record: AiFields | null): boolean {
  return Boolean(record?.platform?.trim() && record.model?.trim() && record.base_url?.trim());
}

export async function aiConfigured(key: string): Promise<boolean> {
  return isAiConfigured(await settingsApi.get<AiFields>(key));
}

// The panel is named with the time, so asking twice in a row is still a change other windows see.
export function panelRequest(panel: string, now: number): string {
  return `${panel}:${now}`;
}

export function panelOfRequest(request: string | null): string | null {
  return request?.split(':')[0] || null;
}

export function openAiPanel(): void {
  localStorage.setItem(SETTINGS_PANEL_KEY, panelRequest('ai', Date.now()));
  void openWindow(WindowLabel.SETTING).catch(() => {});
}

export interface ChatOutcome {
  text: string;
  // The AI is not set up: the text says so, and the page offers the way to the AI panel.
  needsSetup: boolean;
}

// Sends one chat message with the settings under `key`. An AI that is not set up is no fault of
// the service: it is told apart from a service that cannot answer.
export async function askAi(message: string, key: string): Promise<ChatOutcome> {
  if (!(await aiConfigured(key))) return { text: t('interaction.notConfigured'), needsSetup: true };
  try {
    return { text: await invoke<string>('chat', { message, key }), needsSetup: false };
  } catch (error) {
    if (errorText(error) === NOT_CONFIGURED_ERROR) return { text: t('interaction.notConfigured'), needsSetup: true };
    return { text: t('interaction.serviceUnavailable', { error: errorText(error) }), needsSetup: false };
  }
}
