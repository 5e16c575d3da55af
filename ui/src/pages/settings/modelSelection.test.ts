import { describe, expect, it } from 'vitest';
import { MODEL_CATALOGUE } from '../../app/modelCatalogue';
import { recordOf, selectedValue } from './modelSelection';

const haru = MODEL_CATALOGUE.find((entry) => entry.value === 'Haru')!;

describe('modelSelection', () => {
  describe('selectedValue', () => {
    it.each([
      ['nothing stored', null, undefined],
      ['a stored option wins over the label', { live2d_model_label: 'Mao', selected_model_option: haru }, 'Haru'],
      ['a label without an option', { live2d_model_label: 'hijiki', selected_model_option: null }, 'hijiki'],
      ['a label outside the catalogue', { live2d_model_label: 'jingying1.0' }, undefined],
      ['an empty record', {}, undefined],
    ])('%s', (_name, stored, expected) => {
      expect(selectedValue(stored)).toBe(expected);
    });
  });

  describe('recordOf', () => {
    it('stores the whole catalogue entry, its label and the sleep delay', () => {
      expect(recordOf('Haru', 600)).toEqual({ live2d_model_label: 'Haru', selected_model_option: haru, sleep_delay_seconds: 600 });
    });

    it.each([undefined, 'nobody'])('stores an empty label and no option for %j', (value) => {
      expect(recordOf(value, 0)).toEqual({ live2d_model_label: '', selected_model_option: null, sleep_delay_seconds: 0 });
    });
  });
});
