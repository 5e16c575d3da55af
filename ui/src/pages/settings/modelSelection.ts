// Which catalogue entry a stored character-model record selects, and the record a choice stores.
import { DEFAULT_MODEL_VALUE, MODEL_CATALOGUE, type Live2dModelOption } from '../../app/modelCatalogue';

export interface Live2dSettings {
  live2d_model_label: string;
  selected_model_option: Live2dModelOption | null;
  // Switches; missing in records stored before they existed (read as their defaults: the desktop
  // ones off, lip sync on).
  click_through?: boolean;
  start_with_desktop?: boolean;
  lip_sync?: boolean;
  // Seconds without a pointer, chat, speech or event before the character dozes; 0: never.
  // Missing in records stored before it existed (the stage then uses its default).
  sleep_delay_seconds?: number;
}

export interface CharacterSwitches {
  click_through: boolean;
  start_with_desktop: boolean;
  lip_sync: boolean;
}

export function characterSwitches(stored: Partial<Live2dSettings> | null): CharacterSwitches {
  return { click_through: stored?.click_through === true, start_with_desktop: stored?.start_with_desktop === true, lip_sync: stored?.lip_sync !== false };
}

// The entry the character window shows for a stored record: the stored option's value, else
// the entry whose label is the stored label, else (nothing stored) the default model;
// undefined for a label outside the catalogue.
export function selectedValue(stored: Partial<Live2dSettings> | null): string | undefined {
  if (stored?.selected_model_option) return stored.selected_model_option.value;
  if (!stored?.live2d_model_label) return DEFAULT_MODEL_VALUE;
  return MODEL_CATALOGUE.find((entry) => entry.label === stored.live2d_model_label)?.value;
}

// The record for a choice of model; switches are written only when not at their defaults, as the
// native side writes them, so a record without them stays as it was.
export function recordOf(value: string | undefined, sleepDelaySeconds: number, switches?: CharacterSwitches): Live2dSettings {
  const entry = MODEL_CATALOGUE.find((option) => option.value === value);
  const record: Live2dSettings = {
    live2d_model_label: entry?.label ?? '',
    selected_model_option: entry ? { ...entry } : null,
    sleep_delay_seconds: sleepDelaySeconds,
  };
  if (switches?.click_through) record.click_through = true;
  if (switches?.start_with_desktop) record.start_with_desktop = true;
  if (switches && !switches.lip_sync) record.lip_sync = false;
  return record;
}
