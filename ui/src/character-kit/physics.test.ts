import { describe, expect, it } from 'vitest';
import { characterCore } from '../character-core';
import type { Rig } from '../character-core/rig-format';
import { ModelParameters } from './model-parameters';
import { Physics } from './physics';

function rigWith(parameters: string[]): Rig {
  return {
    signature: 'VELKORA-RIG',
    version: 1,
    canvas: { width: 10, height: 10, pixelsPerUnit: 5 },
    parameters: parameters.map((id) => ({ id, min: -30, max: 30, default: 0 })),
    parts: [],
    deformers: [],
    drawables: [],
  };
}

const pendulum = JSON.stringify({
  Meta: { EffectiveForces: { Gravity: { X: 0, Y: -1 } } },
  PhysicsSettings: [
    {
      Input: [{ Source: { Id: 'ParamAngleX' }, Weight: 100, Type: 'X' }],
      Output: [{ Destination: { Id: 'ParamHair' }, VertexIndex: 1, Scale: 1, Weight: 100, Type: 'Angle' }],
      Vertices: [
        { Position: { X: 0, Y: 0 }, Radius: 0 },
        { Position: { X: 0, Y: 10 }, Mobility: 0.95, Delay: 0.95, Acceleration: 1, Radius: 10 },
      ],
      Normalization: { Position: { Minimum: -10, Maximum: 10, Default: 0 }, Angle: { Minimum: -10, Maximum: 10, Default: 0 } },
    },
  ],
});

// The pendulum, swung by ParamAngleX, with its angle written to ParamHair.
function hangingChain(): { physics: Physics; params: ModelParameters } {
  const parsed = Physics.parse(pendulum);
  if (!parsed.ok) throw new Error(parsed.error);
  return { physics: parsed.value, params: new ModelParameters(new characterCore.RigModel(rigWith(['ParamAngleX', 'ParamHair']))) };
}

describe('Physics', () => {
  it('swings a hanging chain when its root moves, then lets it settle straight down', () => {
    const { physics, params } = hangingChain();
    params.set('ParamAngleX', 30);
    let largest = 0;
    for (let frame = 0; frame < 30; frame += 1) {
      physics.evaluate(params, 1 / 60);
      largest = Math.max(largest, Math.abs(params.get('ParamHair')));
    }
    expect(largest).toBeGreaterThan(5);
    for (let frame = 0; frame < 600; frame += 1) physics.evaluate(params, 1 / 60);
    expect(Math.abs(params.get('ParamHair'))).toBeLessThan(0.5);
  });

  it.each([
    ['an idle frame', 1 / 8],
    ['a dozing frame', 1],
  ])('moves the chain in %s as far as display frames over the same time', (_name, seconds) => {
    const swing = (updates: number): number => {
      const { physics, params } = hangingChain();
      params.set('ParamAngleX', 30);
      for (let update = 0; update < updates; update += 1) physics.evaluate(params, seconds / updates);
      return params.get('ParamHair');
    };
    expect(swing(1)).toBeCloseTo(swing(Math.round(seconds * 60)), 1);
  });

  it.each([
    ['the idle rate', 8],
    ['frames brought forward by a fast shape', 15],
  ])('swings the chain with a swaying root at %s as at the display rate', (_name, rate) => {
    // The head sways half a unit either way every two seconds; the hair's angle is read at the
    // slower rate's updates.
    const swingAt = (updatesPerSecond: number): number[] => {
      const { physics, params } = hangingChain();
      physics.evaluate(params, 0);
      const angles: number[] = [];
      for (let update = 1; update <= 3 * updatesPerSecond; update += 1) {
        params.set('ParamAngleX', 0.5 * Math.sin((Math.PI * update) / updatesPerSecond));
        physics.evaluate(params, 1 / updatesPerSecond);
        if ((update * rate) % updatesPerSecond === 0) angles.push(params.get('ParamHair'));
      }
      return angles;
    };
    const slow = swingAt(rate);
    const display = swingAt(120);
    const differences = slow.map((angle, i) => Math.abs(angle - display[i]!));
    expect(Math.max(...differences)).toBeLessThan(0.05 * Math.max(...display.map(Math.abs)));
  });

  it.each([
    ['an input type it does not know', { Input: [{ Source: { Id: 'A' }, Type: 'Y' }], Vertices: [{}, {}] }, 'input type'],
    ['a chain of one vertex', { Vertices: [{}] }, 'two vertices'],
    ['an output past the chain', { Output: [{ Destination: { Id: 'A' }, Type: 'X', VertexIndex: 3 }], Vertices: [{}, {}] }, 'vertex 3'],
  ])('refuses %s', (_name, setting, message) => {
    const parsed = Physics.parse(JSON.stringify({ PhysicsSettings: [setting] }));
    expect(parsed.ok).toBe(false);
    if (!parsed.ok) expect(parsed.error).toContain(message);
  });
});
