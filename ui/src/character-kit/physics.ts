// physics3.json: pendulum chains (hair, ears, tail) swung by the head and body parameters,
// whose lag is written back into parameters.
//
// Each setting is a chain of particles hanging from a root in its own frame (x right, y down,
// lengths in the file's units). Inputs move the root sideways ("X") and turn the frame ("Angle",
// which turns gravity the other way); every other particle keeps part of its velocity ("Delay"),
// feels gravity ("Acceleration"), follows the motion of its parent ("Mobility") and is held at
// "Radius" from it. An output reads a particle's sideways offset ("X") or the angle, in degrees,
// of its segment from straight down ("Angle"), times "Scale", and blends it in by "Weight" %.
import { arrayAt, numberAt, objectAt, parseJsonObject, stringAt, type Parsed } from './json-file';
import type { ModelParameters } from './model-parameters';

const STEP_SECONDS = 1 / 60;
// Updates come as seldom as once a second (a dozing character), and each must move the chains by
// all of its time, or they swing in slow motion. Only a longer stall is not caught up: the chains
// are at rest by then.
const MAX_STEPS_PER_UPDATE = 2 / STEP_SECONDS;
const GRAVITY = 60; // units per second squared

interface PhysicsInput {
  id: string;
  weight: number;
  type: 'X' | 'Angle';
  reflect: boolean;
}

interface PhysicsOutput {
  id: string;
  vertex: number;
  scale: number;
  weight: number;
  type: 'X' | 'Angle';
  reflect: boolean;
}

interface Particle {
  restX: number;
  restY: number;
  mobility: number;
  delay: number;
  acceleration: number;
  radius: number;
  x: number;
  y: number;
  previousX: number;
  previousY: number;
}

interface Normalization {
  minimum: number;
  maximum: number;
  default: number;
}

interface PhysicsSetting {
  inputs: PhysicsInput[];
  outputs: PhysicsOutput[];
  particles: Particle[];
  position: Normalization;
  angle: Normalization;
  // The inputs as the last step saw them; NaN before the first.
  reachedShift: number;
  reachedAngle: number;
}

function readType(value: string): 'X' | 'Angle' | null {
  return value === 'X' || value === 'Angle' ? value : null;
}

function readNormalization(data: unknown): Normalization {
  return { minimum: numberAt(data, 'Minimum', -10), maximum: numberAt(data, 'Maximum', 10), default: numberAt(data, 'Default', 0) };
}

// A parameter's value mapped onto a normalisation range: its default to the range's default,
// its ends to the range's ends.
function normalize(value: number, min: number, max: number, def: number, range: Normalization): number {
  if (value >= def) return max > def ? range.default + ((value - def) / (max - def)) * (range.maximum - range.default) : range.default;
  return min < def ? range.default + ((def - value) / (def - min)) * (range.minimum - range.default) : range.default;
}

export class Physics {
  private leftover = 0;
  private gravityX: number;
  private gravityY: number;

  private constructor(
    private readonly settings: PhysicsSetting[],
    gravity: { x: number; y: number },
  ) {
    // The file's gravity points y up; the chains hang in a y-down frame.
    const length = Math.hypot(gravity.x, gravity.y) || 1;
    this.gravityX = gravity.x / length;
    this.gravityY = -gravity.y / length;
  }

  static parse(text: string): Parsed<Physics> {
    const parsed = parseJsonObject(text, 'physics3.json');
    if (!parsed.ok) return parsed;
    const forces = objectAt(objectAt(parsed.value, 'Meta'), 'EffectiveForces');
    const gravity = objectAt(forces, 'Gravity');
    const settings: PhysicsSetting[] = [];
    for (const [index, setting] of arrayAt(parsed.value, 'PhysicsSettings').entries()) {
      const where = `physics3.json: setting ${index}`;
      const inputs: PhysicsInput[] = [];
      for (const input of arrayAt(setting, 'Input')) {
        const type = readType(stringAt(input, 'Type'));
        if (!type) return { ok: false, error: `${where}: input type must be "X" or "Angle"` };
        inputs.push({ id: stringAt(objectAt(input, 'Source'), 'Id'), weight: numberAt(input, 'Weight', 100) / 100, type, reflect: (input as { Reflect?: unknown }).Reflect === true });
      }
      const particles: Particle[] = arrayAt(setting, 'Vertices').map((vertex) => {
        const position = objectAt(vertex, 'Position');
        const x = numberAt(position, 'X', 0);
        const y = numberAt(position, 'Y', 0);
        return {
          restX: x,
          restY: y,
          mobility: numberAt(vertex, 'Mobility', 1),
          delay: numberAt(vertex, 'Delay', 1),
          acceleration: numberAt(vertex, 'Acceleration', 1),
          radius: numberAt(vertex, 'Radius', 0),
          x,
          y,
          previousX: x,
          previousY: y,
        };
      });
      if (particles.length < 2) return { ok: false, error: `${where}: a chain needs at least two vertices` };
      const outputs: PhysicsOutput[] = [];
      for (const output of arrayAt(setting, 'Output')) {
        const type = readType(stringAt(output, 'Type'));
        const vertex = numberAt(output, 'VertexIndex', 1);
        if (!type) return { ok: false, error: `${where}: output type must be "X" or "Angle"` };
        if (!(vertex >= 1 && vertex < particles.length)) return { ok: false, error: `${where}: output vertex ${vertex} is not in the chain` };
        outputs.push({
          id: stringAt(objectAt(output, 'Destination'), 'Id'),
          vertex,
          scale: numberAt(output, 'Scale', 1),
          weight: numberAt(output, 'Weight', 100) / 100,
          type,
          reflect: (output as { Reflect?: unknown }).Reflect === true,
        });
      }
      const normalization = objectAt(setting, 'Normalization');
      settings.push({
        inputs,
        outputs,
        particles,
        position: readNormalization(objectAt(normalization, 'Position')),
        angle: readNormalization(objectAt(normalization, 'Angle')),
        reachedShift: NaN,
        reachedAngle: NaN,
      });
    }
    return { ok: true, value: new Physics(settings, { x: numberAt(gravity, 'X', 0), y: numberAt(gravity, 'Y', -1) }) };
  }

  evaluate(params: ModelParameters, delta: number): void {
    this.leftover += delta;
    let steps = Math.floor(this.leftover / STEP_SECONDS);
    this.leftover -= steps * STEP_SECONDS;
    steps = Math.min(steps, MAX_STEPS_PER_UPDATE);
    for (const setting of this.settings) {
      const shift = this.readInput(setting, params, 'X');
      const angle = this.readInput(setting, params, 'Angle');
      // The inputs move over the update's steps as they did over its time: set at once, the root
      // jumped on the first step and stood still for the rest, and at a few updates a second those
      // jolts flicked hair, ears and tail faster than the same sway drawn at 60.
      if (Number.isNaN(setting.reachedShift)) this.reach(setting, shift, angle);
      const fromShift = setting.reachedShift;
      const fromAngle = setting.reachedAngle;
      for (let step = 1; step <= steps; step += 1) {
        const share = step / steps;
        this.step(setting, fromShift + (shift - fromShift) * share, fromAngle + (angle - fromAngle) * share);
      }
      // An update too short for a step leaves the change to the next one.
      if (steps > 0) this.reach(setting, shift, angle);
      this.writeOutputs(setting, params);
    }
  }

  private reach(setting: PhysicsSetting, shift: number, angle: number): void {
    setting.reachedShift = shift;
    setting.reachedAngle = angle;
  }

  // The chain's inputs of one type, normalised and weighted.
  private readInput(setting: PhysicsSetting, params: ModelParameters, type: PhysicsInput['type']): number {
    let sum = 0;
    const model = params.model;
    const range = type === 'X' ? setting.position : setting.angle;
    for (const input of setting.inputs) {
      if (input.type !== type) continue;
      const i = params.index(input.id);
      if (i < 0) continue;
      const value = normalize(model.parameterValues[i]!, model.parameterMinimums[i]!, model.parameterMaximums[i]!, model.parameterDefaults[i]!, range);
      sum += value * input.weight * (input.reflect ? -1 : 1);
    }
    return sum;
  }

  private step(setting: PhysicsSetting, shift: number, angleDegrees: number): void {
    const particles = setting.particles;
    const root = particles[0]!;
    root.previousX = root.x;
    root.x = root.restX + shift;
    // Turning the chain's frame one way turns gravity, as the chain feels it, the other way.
    const turn = (-angleDegrees * Math.PI) / 180;
    const gx = this.gravityX * Math.cos(turn) - this.gravityY * Math.sin(turn);
    const gy = this.gravityX * Math.sin(turn) + this.gravityY * Math.cos(turn);
    const dt2 = STEP_SECONDS * STEP_SECONDS;
    for (let i = 1; i < particles.length; i += 1) {
      const p = particles[i]!;
      const parent = particles[i - 1]!;
      const vx = (p.x - p.previousX) * p.delay;
      const vy = (p.y - p.previousY) * p.delay;
      p.previousX = p.x;
      p.previousY = p.y;
      let x = p.x + vx + gx * GRAVITY * p.acceleration * dt2;
      let y = p.y + vy + gy * GRAVITY * p.acceleration * dt2;
      x += (parent.x - parent.previousX) * p.mobility;
      y += (parent.y - parent.previousY) * p.mobility;
      const dx = x - parent.x;
      const dy = y - parent.y;
      const length = Math.hypot(dx, dy) || 1;
      p.x = parent.x + (dx / length) * p.radius;
      p.y = parent.y + (dy / length) * p.radius;
    }
  }

  private writeOutputs(setting: PhysicsSetting, params: ModelParameters): void {
    const particles = setting.particles;
    for (const output of setting.outputs) {
      const p = particles[output.vertex]!;
      const parent = particles[output.vertex - 1]!;
      let value: number;
      if (output.type === 'X') value = p.x - p.restX;
      else value = (Math.atan2(-(p.x - parent.x), p.y - parent.y) * 180) / Math.PI;
      params.set(output.id, value * output.scale * (output.reflect ? -1 : 1), output.weight);
    }
  }
}
