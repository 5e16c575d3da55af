// Which catalogue entry a stored character-model record selects, and the record a choice stores.
import { MODEL_CATALOGUE, type Live2dModelOption } from '../../app/modelCatalogue';

export interface Live2dSettings {
  live2d_model_label: string;
  selected_model_option: Live2dModelOption | null;
  // Seconds without a pointer, chat, speech or event before the character dozes; 0: never.
  // Missing in records stored before it existed (the stage then uses its default).
  sleep_delay_seconds?: number;
}

// The stored option's value, else the entry whose label is the stored label; undefined for none.
export function selectedValue(stored: Partial<Live2dSettings> | null): string | undefined {
  if (!stored) return undefined;
  if (stored.selected_model_option) return stored.selected_model_option.value;
  return MODEL_CATALOGUE.find((entry) => entry.label === stored.live2d_model_label)?.value;
}

export function recordOf(value: string | undefined, sleepDelaySeconds: number): Live2dSettings {
  const entry = MODEL_CATALOGUE.find((option) => option.value === value);
  return { live2d_model_label: entry?.label ?? '', selected_model_option: entry ? { ...entry } : null, sleep_delay_seconds: sleepDelaySeconds };
}
