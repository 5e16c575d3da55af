// Which catalogue entry a stored character-model record selects, and the record a choice stores.
import { DEFAULT_MODEL_VALUE, MODEL_CATALOGUE, type Live2dModelOption } from '../../app/modelCatalogue';

export interface Live2dSettings {
  live2d_model_label: string;
  selected_model_option: Live2dModelOption | null;
}

// The entry the character window shows for a stored record: the stored option's value, else
// the entry whose label is the stored label, else (nothing stored) the default model;
// undefined for a label outside the catalogue.
export function selectedValue(stored: Partial<Live2dSettings> | null): string | undefined {
  if (stored?.selected_model_option) return stored.selected_model_option.value;
  if (!stored?.live2d_model_label) return DEFAULT_MODEL_VALUE;
  return MODEL_CATALOGUE.find((entry) => entry.label === stored.live2d_model_label)?.value;
}

export function recordOf(value: string | undefined): Live2dSettings {
  const entry = MODEL_CATALOGUE.find((option) => option.value === value);
  return { live2d_model_label: entry?.label ?? '', selected_model_option: entry ? { ...entry } : null };
}
