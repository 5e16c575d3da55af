// Every generated character stays inside its window: no drawable leaves the canvas (which is
// the window) in any pose it can take — every motion sampled through its length and every
// expression, each with the head dragged to its corners and the hair, ears and tail swung to
// the ends of their physics range.
import { describe, expect, it } from 'vitest';
import { parseRig } from '../../src/character-core/rig-format.ts';
import { RigModel } from '../../src/character-core/rig-model.ts';
import { curveValue, decodeSegments } from '../../src/character-kit/motion-curve.ts';
import { buildCharacter } from './build-character.ts';
import { LOOKS } from './looks.ts';
import { expressionsFor, motionsFor } from './motion-files.ts';

type Pose = Map<string, number>;

function motionPoses(json: string): Pose[] {
  const motion = JSON.parse(json) as { Meta: { Duration: number }; Curves: { Target: string; Id: string; Segments: number[] }[] };
  const curves = motion.Curves.filter((c) => c.Target === 'Parameter').map((c) => {
    const decoded = decodeSegments(c.Segments);
    if (!decoded.ok) throw new Error(decoded.error);
    return { id: c.Id, segments: decoded.segments };
  });
  const poses: Pose[] = [];
  for (let t = 0; t <= motion.Meta.Duration; t += 1 / 10) poses.push(new Map(curves.map((c) => [c.id, curveValue(c.segments, t, true)])));
  return poses;
}

function expressionPose(json: string, defaults: (id: string) => number): Pose {
  const expression = JSON.parse(json) as { Parameters: { Id: string; Value: number; Blend: string }[] };
  const pose: Pose = new Map();
  for (const { Id, Value, Blend } of expression.Parameters) {
    const base = defaults(Id);
    pose.set(Id, Blend === 'Add' ? base + Value : Blend === 'Multiply' ? base * Value : Value);
  }
  return pose;
}

const DRAGS = [[0, 0], [-1, -1], [1, -1], [-1, 1], [1, 1]];
const SWINGS = [[-1, -1], [-1, 1], [1, -1], [1, 1]]; // hair and ears, tail

describe('framing', () => {
  it.each(LOOKS.map((model) => [model.name, model] as const))('%s stays inside its window in every pose', (_name, model) => {
    const { rig } = buildCharacter(model.look, model.textureScale, false);
    const parsed = parseRig(JSON.stringify(rig));
    if (!parsed.ok) throw new Error(parsed.error);
    const core = new RigModel(parsed.rig);
    const { canvasWidth: width, canvasHeight: height, pixelsPerUnit: ppu } = core;
    const set = (id: string, value: number): void => {
      const i = core.getParameterIndex(id);
      if (i < 0) return;
      core.parameterValues[i] = Math.min(core.parameterMaximums[i]!, Math.max(core.parameterMinimums[i]!, value));
    };
    const defaults = (id: string): number => core.parameterDefaults[core.getParameterIndex(id)] ?? 0;
    const bases: [string, Pose][] = [['rest', new Map()]];
    for (const [name, json] of Object.entries(motionsFor(model.look.temperament))) motionPoses(json).forEach((pose, i) => bases.push([`${name}@${i}`, pose]));
    for (const [name, json] of Object.entries(expressionsFor(model.look.temperament))) bases.push([`expression ${name}`, expressionPose(json, defaults)]);
    const escapes: string[] = [];
    for (const [name, pose] of bases) {
      for (const [dx, dy] of DRAGS) {
        for (const [hair, tail] of SWINGS) {
          core.parameterValues.set(core.parameterDefaults);
          for (const [id, value] of pose) set(id, value);
          const add = (id: string, value: number): void => set(id, (core.parameterValues[core.getParameterIndex(id)] ?? 0) + value);
          add('ParamAngleX', dx! * 30);
          add('ParamAngleY', dy! * 30);
          add('ParamAngleZ', -dx! * dy! * 30);
          add('ParamBodyAngleX', dx! * 10);
          set('ParamBreath', 1);
          for (const id of ['ParamHairFront', 'ParamHairSide', 'ParamHairBack', 'ParamEarL', 'ParamEarR']) set(id, hair!);
          set('ParamTail', tail!);
          core.update();
          core.drawableVertexPositions.forEach((positions, d) => {
            for (let i = 0; i < positions.length; i += 2) {
              const x = positions[i]! * ppu + width / 2;
              const y = height / 2 - positions[i + 1]! * ppu;
              if (x < -0.5 || x > width + 0.5 || y < -0.5 || y > height + 0.5) {
                escapes.push(`${core.drawableIds[d]} at (${x.toFixed(0)}, ${y.toFixed(0)}) in ${name}, drag ${dx},${dy}, swing ${hair},${tail}`);
                return;
              }
            }
          });
        }
      }
    }
    expect(escapes.slice(0, 4)).toEqual([]);
  }, 120_000);
});
