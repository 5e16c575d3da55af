// The parameters and deformer tree every generated character shares:
//
//   BodyWarp (lean, breath)
//   ├─ TailRotation ─ TailBend           (tail swing)
//   ├─ BackHairWarp ─ BackHairSway       (hair behind the head: opposite parallax, sway)
//   └─ HeadRotation (tilt)
//      └─ HeadWarp (turn: outline, ears, side hair)
//         ├─ EarRotationL, EarRotationR
//         ├─ SideHairSwayL, SideHairSwayR
//         └─ FaceWarp (turn, stronger: eyes, brows, nose, mouth, bangs)
//            └─ BangsSway
import type { RigBuilder } from './rig-builder.ts';

export const HEAD_CENTER: [number, number] = [500, 400];
export const NECK: [number, number] = [500, 615];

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
  b.parameter('PartEyesSmile', 0, 1);
}

export function addDeformers(b: RigBuilder, earBases: { left: [number, number]; right: [number, number] }): void {
  const turn = [
    { parameter: 'ParamAngleX', keys: TURN_KEYS },
    { parameter: 'ParamAngleY', keys: TURN_KEYS },
  ];
  b.warp('BodyWarp', null, [150, 0, 850, 1000], 3, 4, [
    { parameter: 'ParamBodyAngleX', keys: [-10, 0, 10] },
    { parameter: 'ParamBreath', keys: [0, 1] },
  ], ([lean, breath], u, v) => {
    const upper = Math.max(0, 1 - v * 1.05);
    const chest = Math.sin(Math.min(v, 1) * Math.PI);
    return [(lean! / 10) * 22 * upper + breath! * (u - 0.5) * 10 * chest, -breath! * 7 * upper];
  });
  b.rotation('TailRotation', 'BodyWarp', [610, 940], [{ parameter: 'ParamTail', keys: [-1, 0, 1] }], ([t]) => ({ angle: t! * 16 }));
  b.warp('TailBend', 'TailRotation', [520, 420, 960, 960], 3, 3, [{ parameter: 'ParamTail', keys: [-1, 0, 1] }], ([t], _u, v) => [
    t! * 45 * (1 - v) ** 2,
    0,
  ]);
  b.warp('BackHairWarp', 'BodyWarp', [240, 80, 760, 1000], 3, 3, turn, ([ax, ay], u, v) => [
    (-ax! / 30) * 10 * bulge(v),
    (ay! / 30) * 8 * bulge(u),
  ]);
  b.warp('BackHairSway', 'BackHairWarp', [240, 80, 760, 1000], 3, 4, [{ parameter: 'ParamHairBack', keys: [-1, 0, 1] }], ([h], _u, v) => [
    h! * 30 * Math.max(0, v - 0.3) ** 2 * 2,
    0,
  ]);
  b.rotation('HeadRotation', 'BodyWarp', NECK, [{ parameter: 'ParamAngleZ', keys: [-30, 0, 30] }], ([z]) => ({ angle: -z! * 0.3 }));
  b.warp('HeadWarp', 'HeadRotation', [280, 40, 720, 640], 4, 4, turn, ([ax, ay], u, v) => [
    (ax! / 30) * (10 + 16 * bulge(v) * bulge(u)),
    -(ay! / 30) * (6 + 12 * bulge(u) * bulge(v)),
  ]);
  b.rotation('EarRotationL', 'HeadWarp', earBases.left, [{ parameter: 'ParamEarL', keys: [-1, 0, 1] }], ([e]) => ({ angle: e! * 14 }));
  b.rotation('EarRotationR', 'HeadWarp', earBases.right, [{ parameter: 'ParamEarR', keys: [-1, 0, 1] }], ([e]) => ({ angle: e! * 14 }));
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
