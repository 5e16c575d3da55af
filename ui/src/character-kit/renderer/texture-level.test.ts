import { describe, expect, it } from 'vitest';
import { characterCore } from '../../character-core';
import { tinyRig } from '../test-rig';
import { baseLevel, texelsPerUnit } from './texture-level';

describe('texture-level', () => {
  describe('texelsPerUnit', () => {
    // The square spans one model unit each way and its whole texture.
    const model = new characterCore.RigModel(tinyRig());

    it('takes the sparser axis of the drawables using the texture', () => {
      expect(texelsPerUnit(model, 0, { width: 200, height: 100 })).toBeCloseTo(100);
      expect(texelsPerUnit(model, 0, { width: 64, height: 512 })).toBeCloseTo(64);
    });

    it('says nothing of a texture no drawable uses', () => {
      expect(texelsPerUnit(model, 1, { width: 200, height: 100 })).toBeNull();
    });

    it('passes over a drawable collapsed to a line', () => {
      const rig = tinyRig();
      rig.drawables[0]!.positions = [25, 50, 75, 50, 25, 50, 75, 50];
      rig.drawables[0]!.forms = [{ opacity: 1 }, { opacity: 1 }];
      expect(texelsPerUnit(new characterCore.RigModel(rig), 0, { width: 200, height: 100 })).toBeCloseTo(200);
    });
  });

  describe('baseLevel', () => {
    const atlas = { width: 1024, height: 2680 };
    it.each([
      ['drawn at 2.06 texels a pixel, as the window shows the bundled characters', 2.06, atlas, 1],
      ['drawn at 0.4 of the texture', 2.5, atlas, 1],
      ['drawn at a quarter', 4, atlas, 2],
      ['drawn just under a quarter', 3.99, atlas, 1],
      ['drawn at the texture size', 1, atlas, 0],
      ['magnified', 0.5, atlas, 0],
      ['with no density known', Number.NaN, atlas, 0],
      ['drawn tiny, past the last level', 1e6, { width: 8, height: 4 }, 3],
    ])('%s', (_name, texelsPerPixel, size, level) => {
      expect(baseLevel(texelsPerPixel, size)).toBe(level);
    });
  });
});
