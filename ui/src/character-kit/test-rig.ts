// A rig small enough to read in a test: one parameter, one part, one square drawable whose
// right edge moves with ParamA.
import type { Rig } from '../character-core/rig-format';

export function tinyRig(): Rig {
  return {
    signature: 'VELKORA-RIG',
    version: 1,
    canvas: { width: 100, height: 100, pixelsPerUnit: 50 },
    parameters: [{ id: 'ParamA', min: 0, max: 1, default: 0 }],
    parts: [{ id: 'PartA', opacity: 1 }],
    deformers: [],
    drawables: [
      {
        id: 'D_Square',
        part: 'PartA',
        parent: null,
        texture: 0,
        order: 0,
        positions: [25, 25, 75, 25, 25, 75, 75, 75],
        uvs: [0, 0, 1, 0, 0, 1, 1, 1],
        indices: [0, 1, 2, 1, 3, 2],
        masks: [],
        axes: [{ parameter: 'ParamA', keys: [0, 1] }],
        forms: [{ opacity: 1 }, { opacity: 0.5, positions: [25, 25, 95, 25, 25, 75, 95, 75] }],
      },
    ],
  };
}
