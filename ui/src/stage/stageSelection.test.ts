import { describe, expect, it } from 'vitest';
import { MODEL_CATALOGUE } from '../app/modelCatalogue';
import { stageSelection } from './stageSelection';

const hijiki = MODEL_CATALOGUE.find((entry) => entry.label === 'hijiki')!;

describe('stageSelection', () => {
  it.each([
    ['no record: PinkFox', null, './models/PinkFox', 'PinkFox.model3.json'],
    ['an empty record: PinkFox', { live2d_model_label: '', selected_model_option: null }, './models/PinkFox', 'PinkFox.model3.json'],
    ['a stored option wins', { live2d_model_label: 'Haru', selected_model_option: hijiki }, './models/hijiki/runtime/', 'hijiki.model3.json'],
    ['a label alone', { live2d_model_label: 'Haru' }, './models/Haru/', 'Haru.model3.json'],
    ['a label alone, even where the files live elsewhere', { live2d_model_label: 'hijiki' }, './models/hijiki/', 'hijiki.model3.json'],
  ])('%s', (_name, record, dir, name) => {
    expect(stageSelection(record)).toMatchObject({ dir, name });
  });
});
