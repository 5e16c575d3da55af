// Which model files the stage loads for a stored character-model record.
import type { Live2dSettings } from '../pages/settings/modelSelection';

export interface StageSelection {
  dir: string;
  name: string;
  source: 'selected_model_option' | 'label fallback' | 'default';
}

// The manager adds the missing "/" to the default folder.
export const DEFAULT_SELECTION: StageSelection = { dir: './models/PinkFox', name: 'PinkFox.model3.json', source: 'default' };

export function stageSelection(record: Partial<Live2dSettings> | null): StageSelection {
  const option = record?.selected_model_option;
  if (option) return { dir: option.model_path, name: option.model_name, source: 'selected_model_option' };
  const label = record?.live2d_model_label;
  if (label) return { dir: `./models/${label}/`, name: `${label}.model3.json`, source: 'label fallback' };
  return DEFAULT_SELECTION;
}
