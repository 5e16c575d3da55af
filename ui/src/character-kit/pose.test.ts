import { describe, expect, it } from 'vitest';
import type { ModelParameters } from './model-parameters';
import { Pose } from './pose';

// Parameters and part opacities in two maps: all a pose reads and writes.
function fakeParameters(values: Record<string, number>, opacities: Record<string, number>) {
  return {
    get: (id: string) => values[id] ?? 0,
    getPartOpacity: (id: string) => opacities[id] ?? 0,
    setPartOpacity: (id: string, opacity: number) => (opacities[id] = opacity),
    values,
    opacities,
  };
}

function eyesPose(): Pose {
  const parsed = Pose.parse(JSON.stringify({ FadeInTime: 0.4, Groups: [[{ Id: 'PartEyesNormal' }, { Id: 'PartEyesSmile', Link: ['PartLashesSmile'] }]] }));
  if (!parsed.ok) throw new Error(parsed.error);
  return parsed.value;
}

describe('pose', () => {
  describe('Pose.updateParameters', () => {
    it('switches parts halfway through the fade, never showing two at once or none', () => {
      const pose = eyesPose();
      const params = fakeParameters({ PartEyesSmile: 1 }, { PartEyesNormal: 1, PartEyesSmile: 0 });
      const seen: string[] = [];
      for (let frame = 0; frame < 8; frame++) {
        pose.updateParameters(params as unknown as ModelParameters, 0.1);
        const { PartEyesNormal, PartEyesSmile, PartLashesSmile } = params.opacities;
        expect(PartEyesNormal! + PartEyesSmile!, `frame ${frame}`).toBe(1);
        expect(PartLashesSmile, `frame ${frame}`).toBe(PartEyesSmile);
        seen.push(PartEyesSmile ? 'smile' : 'normal');
      }
      expect(seen).toEqual(['normal', 'smile', 'smile', 'smile', 'smile', 'smile', 'smile', 'smile']);

      params.values.PartEyesSmile = 0; // and back, by the same rule
      pose.updateParameters(params as unknown as ModelParameters, 0.1);
      expect(params.opacities.PartEyesSmile).toBe(1);
      pose.updateParameters(params as unknown as ModelParameters, 0.1);
      expect(params.opacities).toMatchObject({ PartEyesNormal: 1, PartEyesSmile: 0 });
    });
  });
});
