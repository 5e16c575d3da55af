// The characters the user can choose, in the order the settings offer them.
export interface Live2dModelOption {
  label: string;
  value: string;
  model_path: string;
  model_name: string;
}

export const MODEL_CATALOGUE: readonly Live2dModelOption[] = [
  { label: 'Doro', value: 'Doro', model_path: './models/Doro/', model_name: 'Doro.model3.json' },
  { label: 'PinkFox', value: 'PinkFox', model_path: './models/PinkFox/', model_name: 'PinkFox.model3.json' },
  { label: 'Haru', value: 'Haru', model_path: './models/Haru/', model_name: 'Haru.model3.json' },
  { label: 'Hiyori', value: 'Hiyori', model_path: './models/Hiyori/', model_name: 'Hiyori.model3.json' },
  { label: 'Mao', value: 'Mao', model_path: './models/Mao/', model_name: 'Mao.model3.json' },
  { label: 'Wanko', value: 'Wanko', model_path: './models/Wanko/', model_name: 'Wanko.model3.json' },
  { label: 'hijiki', value: 'hijiki', model_path: './models/hijiki/runtime/', model_name: 'hijiki.model3.json' },
  { label: 'tororo', value: 'tororo', model_path: './models/tororo/runtime/', model_name: 'tororo.model3.json' },
  {
    label: 'miara_pro_en',
    value: 'miara_pro_en',
    model_path: './models/miara_pro_en/runtime/',
    model_name: 'miara_pro_t03.model3.json',
  },
  { label: 'ugofficial', value: 'ugofficial', model_path: './models/UG/', model_name: 'ugofficial.model3.json' },
];

// What the stage shows while nothing is stored.
export const DEFAULT_MODEL_VALUE = 'PinkFox';

// Each model's preview picture, generated with the model (the head and shoulders, 128 × 128).
export function previewUrl(entry: Live2dModelOption): string {
  return `${entry.model_path}preview.png`;
}
