// Motions and expressions as motion3.json and exp3.json documents. Curves are written as eased
// beziers through key points, so every move starts and stops softly; idle motions begin and end
// at the character's resting pose, so one can follow another without a jump. A temperament
// sets the resting face, how much the idles sway, which gesture the hands make and how a tap
// is answered.
import type { Temperament } from './look.ts';

type Key = [number, number];

interface CurveSpec {
  target: 'Parameter' | 'Model';
  id: string;
  keys: Key[];
}

function segments(keys: Key[]): number[] {
  const out = [keys[0]![0], keys[0]![1]];
  for (let i = 1; i < keys.length; i += 1) {
    const [t0, v0] = keys[i - 1]!;
    const [t1, v1] = keys[i]!;
    const third = (t1 - t0) / 3;
    out.push(1, t0 + third, v0, t1 - third, v1, t1, v1);
  }
  return out.map((n) => Math.round(n * 1000) / 1000);
}

export function motionJson(duration: number, curves: CurveSpec[], fadeIn: number, fadeOut: number): string {
  const encoded = curves.map((c) => ({ Target: c.target, Id: c.id, Segments: segments(c.keys) }));
  const segmentCount = curves.reduce((n, c) => n + c.keys.length - 1, 0);
  return JSON.stringify({
    Version: 3,
    Meta: {
      Duration: duration,
      Fps: 30,
      Loop: false,
      AreBeziersRestricted: true,
      CurveCount: curves.length,
      TotalSegmentCount: segmentCount,
      TotalPointCount: curves.reduce((n, c) => n + 1 + (c.keys.length - 1) * 3, 0),
      UserDataCount: 0,
      TotalUserDataSize: 0,
      FadeInTime: fadeIn,
      FadeOutTime: fadeOut,
    },
    Curves: encoded,
  });
}

const p = (id: string, keys: Key[]): CurveSpec => ({ target: 'Parameter', id, keys });
const blink = (times: number[], duration: number, open = 1): CurveSpec => {
  const keys: Key[] = [[0, open]];
  for (const t of times) keys.push([t, open], [t + 0.08, 0], [t + 0.13, 0], [t + 0.28, open]);
  keys.push([duration, open]);
  return { target: 'Model', id: 'EyeBlink', keys };
};

// Arm poses as (upper arm swing, forearm fold) for the arm parameters "A" and "B".
type ArmPose = [number, number];
export const ARM_POSES = {
  rest: [0, 0],
  wave: [0.8, 1], // the hand raised in front of the shoulder
  hip: [0.55, 0.45],
  chin: [-0.55, 1],
  chest: [-0.3, 0.62],
} satisfies Record<string, ArmPose>;

// One arm moving through poses at the given times (rest at both ends).
function arm(side: 'L' | 'R', timeline: [number, ArmPose][]): CurveSpec[] {
  return [p(`ParamArm${side}A`, timeline.map(([t, [a]]) => [t, a])), p(`ParamArm${side}B`, timeline.map(([t, [, b]]) => [t, b]))];
}

function hold(pose: ArmPose, from: number, to: number, end: number, rise = 0.6): [number, ArmPose][] {
  return [[0, ARM_POSES.rest], [from, ARM_POSES.rest], [from + rise, pose], [to, pose], [Math.min(end, to + rise), ARM_POSES.rest], [end, ARM_POSES.rest]];
}

interface Temper {
  energy: number; // how far idles sway
  smile: number; // resting ParamMouthForm
  brow: number; // resting ParamBrowAngle (+ cross, - worried)
  eyes: number; // resting eye openness
  gesture: (duration: number) => CurveSpec[];
  tap: 'hop' | 'huff' | 'nod' | 'startle' | 'giggle';
}

const wave = (side: 'L' | 'R', start: number, duration: number): CurveSpec[] => {
  const keys: [number, ArmPose][] = [[0, ARM_POSES.rest], [start, ARM_POSES.rest], [start + 0.6, ARM_POSES.wave]];
  for (let i = 0; i < 3; i += 1) keys.push([start + 0.9 + i * 0.5, [0.8, 0.84]], [start + 1.15 + i * 0.5, ARM_POSES.wave]);
  keys.push([start + 3.2, ARM_POSES.wave], [start + 3.9, ARM_POSES.rest], [duration, ARM_POSES.rest]);
  return arm(side, keys);
};

const both = (pose: ArmPose, from: number, to: number, end: number): CurveSpec[] => [...arm('L', hold(pose, from, to, end)), ...arm('R', hold(pose, from, to, end))];

const TEMPERS: Record<Temperament, Temper> = {
  cheerful: { energy: 1.2, smile: 0.5, brow: 0, eyes: 1, gesture: (d) => wave('R', 0.8, d), tap: 'hop' },
  lively: { energy: 1.5, smile: 0.6, brow: 0, eyes: 1, gesture: (d) => [...arm('L', hold(ARM_POSES.wave, 0.6, 2.6, d)), ...arm('R', hold(ARM_POSES.wave, 0.9, 2.9, d))], tap: 'hop' },
  cool: { energy: 0.6, smile: 0, brow: 0.1, eyes: 0.9, gesture: (d) => arm('L', hold(ARM_POSES.hip, 0.8, 4.2, d)), tap: 'nod' },
  gentle: { energy: 0.8, smile: 0.35, brow: -0.2, eyes: 0.95, gesture: (d) => both(ARM_POSES.chest, 0.8, 4.2, d), tap: 'giggle' },
  elegant: { energy: 0.6, smile: 0.25, brow: -0.1, eyes: 0.9, gesture: (d) => arm('R', hold(ARM_POSES.chin, 0.8, 3.6, d, 0.8)), tap: 'giggle' },
  playful: { energy: 1.5, smile: 0.7, brow: 0, eyes: 1, gesture: (d) => [...wave('L', 0.5, d), ...arm('R', hold(ARM_POSES.hip, 0.6, 4, d))], tap: 'hop' },
  grumpy: { energy: 0.7, smile: -0.45, brow: 0.45, eyes: 0.85, gesture: (d) => both(ARM_POSES.chest, 0.6, 4.4, d), tap: 'huff' },
  drowsy: { energy: 0.7, smile: 0.1, brow: -0.3, eyes: 0.62, gesture: (d) => arm('R', hold(ARM_POSES.chin, 1, 3.4, d, 0.9)), tap: 'startle' },
  studious: { energy: 0.7, smile: 0.2, brow: 0.05, eyes: 0.95, gesture: (d) => arm('R', hold(ARM_POSES.chin, 0.8, 4.4, d)), tap: 'nod' },
  mischief: { energy: 1.2, smile: 0.6, brow: 0.2, eyes: 0.95, gesture: (d) => [...arm('L', hold(ARM_POSES.hip, 0.5, 4.5, d)), ...wave('R', 0.9, d)], tap: 'giggle' },
};

function idles(t: Temper): Record<string, string> {
  const e = t.energy;
  const rest = (id: string, value: number, d: number): CurveSpec => p(id, [[0, value], [d, value]]);
  const face = (d: number): CurveSpec[] => [rest('ParamBrowAngle', t.brow, d)];
  return {
    // Breathing sway; the arms drift with the body.
    idle_00: motionJson(6, [
      p('ParamAngleX', [[0, 0], [2, 5 * e], [4.2, -4 * e], [6, 0]]),
      p('ParamAngleZ', [[0, 0], [1.6, 4 * e], [4, -3 * e], [6, 0]]),
      p('ParamBodyAngleX', [[0, 0], [3, 3 * e], [6, 0]]),
      p('ParamEyeBallX', [[0, 0], [1.8, 0], [2.1, 0.35], [3.4, 0.35], [3.7, 0], [6, 0]]),
      p('ParamMouthForm', [[0, t.smile], [3, t.smile + 0.15], [6, t.smile]]),
      p('ParamArmLA', [[0, 0], [3, 0.08 * e], [6, 0]]),
      p('ParamArmRA', [[0, 0], [3, -0.06 * e], [6, 0]]),
      p('ParamArmLB', [[0, 0], [2, 0.1], [4.5, 0.04], [6, 0]]),
      ...face(6),
      blink([2.4, 4.9], 6, t.eyes),
    ], 0.6, 0.6),
    // Looking around, one way then the other.
    idle_01: motionJson(7.5, [
      p('ParamAngleX', [[0, 0], [1.3, -13 * e], [3, -12 * e], [3.9, 8 * e], [5.6, 7 * e], [7.5, 0]]),
      p('ParamAngleY', [[0, 0], [1.3, 6], [3, 5], [4, -3], [5.6, -2], [7.5, 0]]),
      p('ParamAngleZ', [[0, 0], [1.4, -5 * e], [3, -4 * e], [4.2, 5 * e], [7.5, 0]]),
      p('ParamEyeBallX', [[0, 0], [1, -0.55], [3, -0.5], [3.6, 0.45], [5.6, 0.4], [7.5, 0]]),
      p('ParamBodyAngleX', [[0, 0], [1.6, -4 * e], [4.2, 4 * e], [7.5, 0]]),
      p('ParamMouthForm', [[0, t.smile], [3.2, t.smile + 0.3], [7.5, t.smile]]),
      p('ParamBrowY', [[0, 0], [3.6, 0.35], [5, 0], [7.5, 0]]),
      p('ParamArmRA', [[0, 0], [1.6, 0.1], [4.2, -0.08], [7.5, 0]]),
      ...face(7.5),
      blink([2.4, 2.8, 6.2], 7.5, t.eyes),
    ], 0.6, 0.6),
    // The temperament's own gesture.
    idle_02: motionJson(5.5, [
      p('ParamAngleZ', [[0, 0], [1.2, 6 * e], [3.6, 4 * e], [5.5, 0]]),
      p('ParamAngleX', [[0, 0], [1.2, -6], [3.6, -4], [5.5, 0]]),
      p('ParamMouthForm', [[0, t.smile], [1.2, t.smile + 0.3], [4, t.smile + 0.3], [5.5, t.smile]]),
      ...t.gesture(5.5),
      ...face(5.5),
      blink([2.2, 4.6], 5.5, t.eyes),
    ], 0.5, 0.6),
  };
}

const TAP_LENGTH: Record<Temper['tap'], number> = { hop: 2.6, huff: 2.8, nod: 2.4, startle: 2.6, giggle: 2.6 };

function taps(t: Temper): Record<string, string> {
  const first: Record<Temper['tap'], CurveSpec[]> = {
    // A happy hop: dips first (anticipation), springs up past the mark, settles.
    hop: [
      p('ParamAngleY', [[0, 0], [0.25, -10], [0.6, 14], [0.95, -4], [1.3, 4], [2.6, 0]]),
      p('ParamBodyAngleX', [[0, 0], [0.3, -7], [0.7, 9], [1.1, -6], [1.5, 4], [2.6, 0]]),
      p('ParamAngleZ', [[0, 0], [0.6, 8], [1.4, -4], [2.6, 0]]),
      p('PartEyesSmile', [[0, 0], [0.3, 0], [0.35, 1], [2.1, 1], [2.15, 0], [2.6, 0]]),
      p('ParamMouthForm', [[0, 0], [0.4, 1], [2.1, 1], [2.6, 0]]),
      p('ParamMouthOpenY', [[0, 0], [0.4, 0.5], [1.6, 0.4], [2.2, 0], [2.6, 0]]),
      p('ParamCheek', [[0, 0], [0.5, 0.8], [2.1, 0.8], [2.6, 0]]),
      p('ParamBrowY', [[0, 0], [0.5, 0.5], [2.1, 0.5], [2.6, 0]]),
      ...arm('L', [[0, [0, 0]], [0.25, [-0.1, 0.1]], [0.6, [0.8, 1]], [1.0, [0.7, 0.85]], [1.9, [0.8, 1]], [2.6, [0, 0]]]),
      ...arm('R', [[0, [0, 0]], [0.25, [-0.1, 0.1]], [0.6, [0.8, 1]], [1.0, [0.7, 0.85]], [1.9, [0.8, 1]], [2.6, [0, 0]]]),
    ],
    // A huff: turns away with crossed brows and arms, then peeks back.
    huff: [
      p('ParamAngleX', [[0, 0], [0.2, 3], [0.6, -22], [1.8, -20], [2.3, -8], [2.8, 0]]),
      p('ParamAngleY', [[0, 0], [0.6, 8], [1.8, 6], [2.8, 0]]),
      p('ParamEyeBallX', [[0, 0], [0.6, -0.6], [1.6, -0.6], [1.9, 0.6], [2.3, 0.6], [2.8, 0]]),
      p('ParamBrowAngle', [[0, 0], [0.4, 1], [2.3, 1], [2.8, 0]]),
      p('ParamMouthForm', [[0, 0], [0.4, -1], [2.3, -1], [2.8, 0]]),
      p('ParamCheek', [[0, 0], [0.5, 1], [2.3, 1], [2.8, 0]]),
      ...both(ARM_POSES.chest, 0.2, 2.2, 2.8),
    ],
    // A cool nod with a small smile and a hand on the hip.
    nod: [
      p('ParamAngleY', [[0, 0], [0.3, 4], [0.7, -12], [1.2, 2], [1.6, 0], [2.4, 0]]),
      p('ParamAngleZ', [[0, 0], [0.7, -5], [2.4, 0]]),
      p('ParamMouthForm', [[0, 0], [0.7, 0.6], [1.9, 0.6], [2.4, 0]]),
      p('ParamBrowY', [[0, 0], [0.6, 0.3], [1.8, 0.3], [2.4, 0]]),
      ...arm('L', hold(ARM_POSES.hip, 0.1, 1.8, 2.4, 0.5)),
    ],
    // Woken with a start: wide eyes and hands up, then drifting back.
    startle: [
      p('ParamAngleY', [[0, 0], [0.15, 14], [0.6, 8], [1.8, 0], [2.6, 0]]),
      p('ParamBrowY', [[0, 0], [0.15, 1], [1.4, 0.8], [2.6, 0]]),
      p('ParamMouthOpenY', [[0, 0], [0.15, 0.8], [1, 0.5], [1.8, 0], [2.6, 0]]),
      p('ParamMouthForm', [[0, 0], [0.15, -0.7], [1.4, 0], [2.6, 0]]),
      ...both(ARM_POSES.chest, 0, 1.4, 2.6),
      blink([1.9], 2.6),
    ],
    // A giggle behind the hand.
    giggle: [
      p('ParamAngleZ', [[0, 0], [0.4, -8], [0.8, -5], [1.2, -8], [1.6, -5], [2.6, 0]]),
      p('ParamAngleY', [[0, 0], [0.4, -6], [2.2, -4], [2.6, 0]]),
      p('PartEyesSmile', [[0, 0], [0.3, 0], [0.35, 1], [2.1, 1], [2.15, 0], [2.6, 0]]),
      p('ParamMouthForm', [[0, 0], [0.4, 1], [2.1, 1], [2.6, 0]]),
      p('ParamCheek', [[0, 0], [0.5, 0.9], [2.1, 0.9], [2.6, 0]]),
      ...arm('R', hold(ARM_POSES.chin, 0.05, 2, 2.6, 0.45)),
    ],
  };
  return {
    tap_00: motionJson(TAP_LENGTH[t.tap], first[t.tap], 0.3, 0.4),
    // Bashful: a quick shake of the head, eyes down, blushing, hands together.
    tap_01: motionJson(2.8, [
      p('ParamAngleX', [[0, 0], [0.3, -14], [0.7, 14], [1.1, -10], [1.5, 7], [2, 0], [2.8, 0]]),
      p('ParamAngleZ', [[0, 0], [0.5, 9], [1.5, -6], [2.8, 0]]),
      p('ParamCheek', [[0, 0], [0.4, 1], [2.3, 1], [2.8, 0]]),
      p('ParamEyeBallY', [[0, 0], [0.3, -0.6], [2.3, -0.6], [2.8, 0]]),
      p('ParamBrowAngle', [[0, 0], [0.4, -0.8], [2.3, -0.8], [2.8, 0]]),
      p('ParamMouthForm', [[0, 0], [0.4, -0.3], [2.3, -0.3], [2.8, 0]]),
      ...both(ARM_POSES.chest, 0.1, 2.2, 2.8),
      blink([1.7], 2.8),
    ], 0.3, 0.4),
    // Surprise: jolt back with wide eyes and raised hands, then relax.
    tap_02: motionJson(2.2, [
      p('ParamAngleY', [[0, 0], [0.15, 12], [0.5, 8], [1.6, 0], [2.2, 0]]),
      p('ParamBodyAngleX', [[0, 0], [0.15, 5], [0.5, -3], [1.2, 2], [2.2, 0]]),
      p('ParamBrowY', [[0, 0], [0.15, 1], [1.4, 0.8], [2.2, 0]]),
      p('ParamMouthOpenY', [[0, 0], [0.15, 0.7], [1.2, 0.5], [1.8, 0], [2.2, 0]]),
      p('ParamMouthForm', [[0, 0], [0.15, -0.6], [1.4, 0.3], [2.2, 0]]),
      ...arm('L', [[0, [0, 0]], [0.15, [0.35, 0.5]], [1.2, [0.3, 0.45]], [2.2, [0, 0]]]),
      ...arm('R', [[0, [0, 0]], [0.15, [0.35, 0.5]], [1.2, [0.3, 0.45]], [2.2, [0, 0]]]),
    ], 0.2, 0.4),
  };
}

export function motionsFor(temperament: Temperament): Record<string, string> {
  const t = TEMPERS[temperament];
  return { ...idles(t), ...taps(t) };
}

type Blend = 'Add' | 'Multiply' | 'Overwrite';
const e = (Id: string, Value: number, Blend: Blend): { Id: string; Value: number; Blend: Blend } => ({ Id, Value, Blend });
const arms = (side: 'L' | 'R', [a, b]: ArmPose): ReturnType<typeof e>[] => [e(`ParamArm${side}A`, a, 'Overwrite'), e(`ParamArm${side}B`, b, 'Overwrite')];
const eyes = (open: number): ReturnType<typeof e>[] => [e('ParamEyeLOpen', open, 'Multiply'), e('ParamEyeROpen', open, 'Multiply')];

function expressionJson(parameters: ReturnType<typeof e>[]): string {
  return JSON.stringify({ Type: 'Live2D Expression', FadeInTime: 0.4, FadeOutTime: 0.4, Parameters: parameters });
}

// The eight moods (lower-case names the mood system asks for) and two faces only a tap shows.
// No two names may differ only in case: their files would overwrite each other on some disks.
export function expressionsFor(temperament: Temperament): Record<string, string> {
  const t = TEMPERS[temperament];
  return {
    neutral: expressionJson([e('ParamMouthForm', t.smile * 0.5, 'Add'), e('ParamBrowAngle', t.brow * 0.5, 'Add')]),
    happy: expressionJson([e('PartEyesSmile', 1, 'Overwrite'), e('ParamMouthForm', 1, 'Add'), e('ParamMouthOpenY', 0.35, 'Add'), e('ParamCheek', 0.6, 'Add'), e('ParamBrowY', 0.4, 'Add')]),
    sad: expressionJson([
      e('ParamBrowAngle', -1, 'Overwrite'),
      e('ParamBrowY', -0.2, 'Add'),
      e('ParamMouthForm', -1, 'Overwrite'),
      ...eyes(0.72),
      e('ParamEyeBallY', -0.45, 'Add'),
      e('ParamAngleY', -8, 'Add'),
      e('ParamAngleZ', 5, 'Add'),
    ]),
    angry: expressionJson([
      e('ParamBrowAngle', 1, 'Overwrite'),
      e('ParamBrowY', -0.6, 'Add'),
      e('ParamMouthForm', -0.8, 'Overwrite'),
      e('ParamMouthOpenY', 0.18, 'Add'),
      ...eyes(0.82),
      e('ParamCheek', 0.35, 'Add'),
      ...arms('L', ARM_POSES.hip),
      ...arms('R', ARM_POSES.hip),
    ]),
    surprised: expressionJson([
      e('ParamBrowY', 1, 'Overwrite'),
      e('ParamMouthOpenY', 0.7, 'Add'),
      e('ParamMouthForm', -0.7, 'Overwrite'),
      e('ParamAngleY', 6, 'Add'),
      ...arms('L', [0.3, 0.5]),
      ...arms('R', [0.3, 0.5]),
    ]),
    shy: expressionJson([
      e('ParamCheek', 1, 'Overwrite'),
      e('ParamBrowAngle', -0.7, 'Overwrite'),
      e('ParamMouthForm', -0.2, 'Overwrite'),
      ...eyes(0.82),
      // A glance down and aside.
      e('ParamEyeBallY', -0.6, 'Add'),
      e('ParamEyeBallX', 0.4, 'Add'),
      e('ParamAngleZ', 6, 'Add'),
      ...arms('L', ARM_POSES.chest),
      ...arms('R', ARM_POSES.chest),
    ]),
    thinking: expressionJson([
      e('ParamEyeBallX', -0.5, 'Add'),
      e('ParamEyeBallY', 0.65, 'Add'),
      e('ParamBrowY', 0.3, 'Add'),
      e('ParamBrowAngle', -0.35, 'Overwrite'),
      e('ParamMouthForm', -0.35, 'Overwrite'),
      e('ParamAngleZ', -8, 'Add'),
      e('ParamAngleX', -8, 'Add'),
      ...arms('R', ARM_POSES.chin),
    ]),
    sleepy: expressionJson([
      ...eyes(0.28),
      e('ParamBrowY', -0.35, 'Add'),
      e('ParamBrowAngle', -0.4, 'Overwrite'),
      e('ParamMouthOpenY', 0.12, 'Add'),
      e('ParamMouthForm', -0.1, 'Overwrite'),
      e('ParamAngleZ', 10, 'Add'),
      e('ParamAngleY', -8, 'Add'),
    ]),
    Pout: expressionJson([e('ParamMouthForm', -1, 'Add'), e('ParamBrowAngle', 0.9, 'Add'), e('ParamBrowY', -0.4, 'Add'), e('ParamCheek', 0.6, 'Add')]),
    Wink: expressionJson([e('ParamEyeROpen', 0, 'Multiply'), e('ParamMouthForm', 0.8, 'Add'), e('ParamBrowY', 0.3, 'Add')]),
  };
}
