// The AI panel's checks through the core and the companion service: a server's models and a
// short timed test chat, with the form's values whether saved or not.
import { errorText } from '../../app/errorText';
import { t } from '../../i18n';
import { invoke } from '../../shell';

export interface AiForm {
  platform: string;
  base_url: string;
  api_key: string;
  model: string;
}

export type Check<T> = ({ ok: true } & T) | { ok: false; kind: string; detail?: string };

// What the service may answer; every other kind reads as a refusal.
const KINDS = [
  'unreachable',
  'timeout',
  'key_refused',
  'model_unknown',
  'not_found',
  'no_list',
  'rate_limited',
  'server_error',
  'bad_answer',
  'bad_address',
  'bad_platform',
  'no_model',
  'refused',
  'bad_request',
] as const;

export const OLLAMA_DEFAULT_ADDRESS = 'http://localhost:11434';

// The failure in the page's language; a service that cannot be reached at all says why.
export function failureText(kind: string, serviceError?: string): string {
  if (serviceError !== undefined) return t('ai.failure.service', { error: serviceError });
  return t(`ai.failure.${(KINDS as readonly string[]).includes(kind) ? kind : 'refused'}`);
}

async function ask<T>(cmd: string, settings: Record<string, string>): Promise<Check<T> | { ok: false; kind: 'service'; detail: string }> {
  try {
    return await invoke<Check<T>>(cmd, { settings });
  } catch (error) {
    return { ok: false, kind: 'service', detail: errorText(error) };
  }
}

export function listModels(form: AiForm) {
  return ask<{ models: string[]; base_url: string }>('list_ai_models', {
    platform: form.platform,
    base_url: form.base_url,
    api_key: form.api_key,
  });
}

export function testChat(form: AiForm) {
  return ask<{ reply: string; seconds: number }>('test_ai', { ...form, message: t('ai.testMessage') });
}

// The text a failed check shows.
export function checkFailure(answer: { kind: string; detail?: string }): string {
  return answer.kind === 'service' ? failureText('', answer.detail ?? '') : failureText(answer.kind);
}
