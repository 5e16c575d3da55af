// The parameters and deformer tree every generated character shares:
//
//   BodyWarp (lean, breath)
//   ├─ TailRotation ─ TailBend           (tail swing)
//   ├─ ArmL, ArmR ─ ForearmL, ForearmR   (shoulder swing, elbow bend)
//   ├─ BackHairWarp ─ BackHairSway       (hair behind the head: opposite parallax, sway)
//   └─ HeadRotation (tilt)
//      └─ HeadWarp (turn: outline, ears, side hair)
//         ├─ EarRotationL, EarRotationR
//         ├─ SideHairSwayL, SideHairSwayR
//         └─ FaceWarp (turn, stronger: eyes, brows, nose, mouth, bangs)
//            └─ BangsSway
import type { RigBuilder } from './rig-builder.ts';

// The canvas matches the 400 × 600 character window: 1000 units wide, 1500 tall.
export const CANVAS: [number, number] = [1000, 1500];
export const HEAD_CENTER: [number, number] = [500, 400];
export const NECK: [number, number] = [500, 615];

// Where the picture-right arm ("L") hangs from, bends and ends; the other arm is its mirror.
export const SHOULDER: [number, number] = [676, 716];
export const ELBOW: [number, number] = [706, 936];
export const WRIST: [number, number] = [724, 1116];
// How far the arm parameters turn: the upper arm swings out (+1) or in (-1) by this many
// degrees; the forearm folds up in front (+1) or lifts outward (-1) by this many.
export const ARM_SWING = 40;
export const FOREARM_FOLD = 160;

// The same point on the picture-left side.
export function mirrored([x, y]: [number, number]): [number, number] {
  return [1000 - x, y];
}

const TURN_KEYS = [-30, 0, 30];

// A point on a sphere-like face moves most at the middle of the turn axis, little at the rim.
function bulge(share: number): number {
  const c = (share - 0.5) * 2;
  return Math.sqrt(Math.max(0, 1 - c * c * 0.85));
}

export function addParameters(b: RigBuilder): void {
  b.parameter('ParamAngleX', -30, 30);
  b.parameter('ParamAngleY', -30, 30);
  b.parameter('ParamAngleZ', -30, 30);
  b.parameter('ParamBodyAngleX', -10, 10);
  b.parameter('ParamBreath', 0, 1);
  b.parameter('ParamEyeLOpen', 0, 1, 1);
  b.parameter('ParamEyeROpen', 0, 1, 1);
  b.parameter('ParamEyeBallX', -1, 1);
  b.parameter('ParamEyeBallY', -1, 1);
  b.parameter('ParamBrowY', -1, 1);
  b.parameter('ParamBrowAngle', -1, 1);
  b.parameter('ParamMouthForm', -1, 1);
  b.parameter('ParamMouthOpenY', 0, 1);
  b.parameter('ParamCheek', 0, 1);
  b.parameter('ParamHairFront', -1, 1);
  b.parameter('ParamHairSide', -1, 1);
  b.parameter('ParamHairBack', -1, 1);
  b.parameter('ParamEarL', -1, 1);
  b.parameter('ParamEarR', -1, 1);
  b.parameter('ParamTail', -1, 1);
  b.parameter('ParamArmLA', -1, 1);
  b.parameter('ParamArmRA', -1, 1);
  b.parameter('ParamArmLB', -1, 1);
  b.parameter('ParamArmRB', -1, 1);
  b.parameter('PartEyesSmile', 0, 1);
}

export function addDeformers(b: RigBuilder, earBases: { left: [number, number]; right: [number, number] }): void {
  const turn = [
    { parameter: 'ParamAngleX', keys: TURN_KEYS },
    { parameter: 'ParamAngleY', keys: TURN_KEYS },
  ];
  // The hips stay put; the chest rises and widens with a breath, the shoulders lean.
  b.warp('BodyWarp', null, [100, 0, 900, 1500], 4, 6, [
    { parameter: 'ParamBodyAngleX', keys: [-10, 0, 10] },
    { parameter: 'ParamBreath', keys: [0, 1] },
  ], ([lean, breath], u, v) => {
    const upper = Math.max(0, 1 - v * 1.2);
    const chest = Math.sin(Math.min(Math.max((v - 0.3) / 0.5, 0), 1) * Math.PI);
    return [(lean! / 10) * 26 * upper + breath! * (u - 0.5) * 12 * chest, -breath! * 7 * upper];
  });
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) {
    const at = (p: [number, number]): [number, number] => (sign > 0 ? p : mirrored(p));
    b.rotation(`Arm${side}`, 'BodyWarp', at(SHOULDER), [{ parameter: `ParamArm${side}A`, keys: [-1, 0, 1] }], ([a]) => ({ angle: -sign * a! * ARM_SWING }));
    b.rotation(`Forearm${side}`, `Arm${side}`, at(ELBOW), [{ parameter: `ParamArm${side}B`, keys: [-1, 0, 1] }], ([f]) => ({ angle: sign * f! * FOREARM_FOLD }));
  }
  b.rotation('TailRotation', 'BodyWarp', [620, 1290], [{ parameter: 'ParamTail', keys: [-1, 0, 1] }], ([t]) => ({ angle: t! * 7 }));
  b.warp('TailBend', 'TailRotation', [560, 780, 930, 1350], 3, 3, [{ parameter: 'ParamTail', keys: [-1, 0, 1] }], ([t], _u, v) => [
    t! * 20 * (1 - v) ** 2,
    0,
  ]);
  b.warp('BackHairWarp', 'BodyWarp', [200, 60, 800, 1300], 3, 3, turn, ([ax, ay], u, v) => [
    (-ax! / 30) * 10 * bulge(v),
    (ay! / 30) * 8 * bulge(u),
  ]);
  b.warp('BackHairSway', 'BackHairWarp', [200, 60, 800, 1300], 3, 4, [{ parameter: 'ParamHairBack', keys: [-1, 0, 1] }], ([h], _u, v) => [
    h! * 30 * Math.max(0, v - 0.3) ** 2 * 2,
    0,
  ]);
  b.rotation('HeadRotation', 'BodyWarp', NECK, [{ parameter: 'ParamAngleZ', keys: [-30, 0, 30] }], ([z]) => ({ angle: -z! * 0.22 }));
  b.warp('HeadWarp', 'HeadRotation', [280, 40, 720, 640], 4, 4, turn, ([ax, ay], u, v) => [
    (ax! / 30) * (10 + 16 * bulge(v) * bulge(u)),
    -(ay! / 30) * (4 + 9 * bulge(u) * bulge(v)),
  ]);
  b.rotation('EarRotationL', 'HeadWarp', earBases.left, [{ parameter: 'ParamEarL', keys: [-1, 0, 1] }], ([e]) => ({ angle: e! * 12 }));
  b.rotation('EarRotationR', 'HeadWarp', earBases.right, [{ parameter: 'ParamEarR', keys: [-1, 0, 1] }], ([e]) => ({ angle: e! * 12 }));
  for (const side of ['L', 'R']) {
    b.warp(`SideHairSway${side}`, 'HeadWarp', side === 'L' ? [560, 250, 720, 720] : [280, 250, 440, 720], 2, 3, [
      { parameter: 'ParamHairSide', keys: [-1, 0, 1] },
    ], ([h], _u, v) => [h! * 26 * v * v, -Math.abs(h!) * 4 * v * v]);
  }
  b.warp('FaceWarp', 'HeadWarp', [320, 180, 680, 620], 4, 4, turn, ([ax, ay], u, v) => [
    (ax! / 30) * 24 * bulge(u) * bulge(v),
    -(ay! / 30) * 16 * bulge(u) * bulge(v),
  ]);
  b.warp('BangsSway', 'FaceWarp', [300, 150, 700, 420], 3, 2, [{ parameter: 'ParamHairFront', keys: [-1, 0, 1] }], ([h], _u, v) => [
    h! * 14 * v * v,
    0,
  ]);
}
