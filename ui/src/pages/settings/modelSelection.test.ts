import { describe, expect, it } from 'vitest';
import { MODEL_CATALOGUE } from '../../app/modelCatalogue';
import { characterSwitches, recordOf, selectedValue } from './modelSelection';

const haru = MODEL_CATALOGUE.find((entry) => entry.value === 'Haru')!;

describe('modelSelection', () => {
  describe('selectedValue', () => {
    it.each([
      ['nothing stored: the default the window shows', null, 'PinkFox'],
      ['a stored option wins over the label', { live2d_model_label: 'Mao', selected_model_option: haru }, 'Haru'],
      ['a label without an option', { live2d_model_label: 'hijiki', selected_model_option: null }, 'hijiki'],
      ['a label outside the catalogue', { live2d_model_label: 'jingying1.0' }, undefined],
      ['an empty record', {}, 'PinkFox'],
      ['an empty label', { live2d_model_label: '', selected_model_option: null }, 'PinkFox'],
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

    it.each([
      ['all at their defaults: left out', { click_through: false, start_with_desktop: false, lip_sync: true }, {}],
      ['click-through on', { click_through: true, start_with_desktop: false, lip_sync: true }, { click_through: true }],
      ['all changed', { click_through: true, start_with_desktop: true, lip_sync: false }, { click_through: true, start_with_desktop: true, lip_sync: false }],
    ])('switches, %s', (_name, choices, members) => {
      expect(recordOf('Haru', 300, choices)).toEqual({
        live2d_model_label: 'Haru',
        selected_model_option: haru,
        sleep_delay_seconds: 300,
        ...members,
      });
    });
  });

  describe('characterSwitches', () => {
    it.each([
      ['nothing stored', null, { click_through: false, start_with_desktop: false, lip_sync: true }],
      ['a record from before the switches', { live2d_model_label: 'Haru' }, { click_through: false, start_with_desktop: false, lip_sync: true }],
      ['all changed', { click_through: true, start_with_desktop: true, lip_sync: false }, { click_through: true, start_with_desktop: true, lip_sync: false }],
    ])('%s', (_name, stored, expected) => {
      expect(characterSwitches(stored)).toEqual(expected);
    });
  });
});
