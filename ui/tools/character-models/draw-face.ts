// The face: skin, cheeks, nose, mouth, eyes and brows, each in the style the look asks for.
// "L" is the character's left, which is the right of the picture.
import type { BrowKind, EyeKind, FaceKind, Look } from './look.ts';
import { linear, radial, solid, type PartPicture } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, ellipse, outline, polygon, stroke, type Point, type Shape } from './shapes.ts';

// Half width at the cheeks, where the jaw turns, and how low and pointed the chin sits.
const FACES: Record<FaceKind, { half: number; jaw: number; chin: number; point: number }> = {
  round: { half: 172, jaw: 0.95, chin: 600, point: 80 },
  oval: { half: 160, jaw: 0.8, chin: 610, point: 60 },
  heart: { half: 174, jaw: 0.7, chin: 606, point: 34 },
  soft: { half: 170, jaw: 1.05, chin: 596, point: 100 },
  narrow: { half: 152, jaw: 0.75, chin: 616, point: 44 },
};

export function faceShape(kind: FaceKind): Shape {
  const { half, jaw, chin, point } = FACES[kind];
  const l = 500 - half;
  const r = 500 + half;
  return curveShape([l, 350], [
    [[l - 2, 350 + 120 * jaw], [500 - point - 20, chin - 12], [500, chin]],
    [[500 + point + 20, chin - 12], [r + 2, 350 + 120 * jaw], [r, 350]],
    [[r, 170], [l, 170], [l, 350]],
  ]);
}

const EYE_Y = 440;
const EYE_OFFSET = 78;
export const MOUTH: Point = [500, 548];

// Half width, height above and below the centre, and how far the outer corner rises.
const EYES: Record<EyeKind, { half: number; top: number; bottom: number; tilt: number }> = {
  round: { half: 46, top: 54, bottom: 50, tilt: 0 },
  wide: { half: 48, top: 56, bottom: 52, tilt: 2 },
  almond: { half: 50, top: 40, bottom: 34, tilt: 10 },
  droopy: { half: 46, top: 46, bottom: 42, tilt: -12 },
  sharp: { half: 50, top: 32, bottom: 30, tilt: 16 },
  sleepy: { half: 46, top: 28, bottom: 42, tilt: -4 },
};

export function drawFace(b: RigBuilder, look: Look, bangsShadow: Shape): void {
  const face = faceShape(look.face);
  b.drawable({
    id: 'D_Face',
    part: 'PartFace',
    parent: 'HeadWarp',
    order: 400,
    // Reaches below the chin: a tap there still counts as the head.
    box: [320, 170, 680, 650],
    paint: (p) => {
      p.fill(face, linear([0, 300], [0, 620], look.skin, look.skin));
      // Shade toward the far side and under the jaw; the fringe casts a soft shadow.
      p.fill(ellipse(690, 430, 90, 220), solid(look.skinShadow, 0.55), { clip: face, soft: 70 });
      p.fill(ellipse(500, 640, 150, 40), solid(look.skinShadow, 0.5), { clip: face, soft: 40 });
      p.fill(bangsShadow, solid(look.skinShadow, 0.95), { clip: face, soft: 14 });
      p.fill(ellipse(410, 500, 40, 22), solid('#ffffff', 0.35), { clip: face, soft: 26 });
      if (look.freckles) {
        for (const [fx, fy] of [[400, 512], [416, 500], [424, 520], [584, 512], [600, 500], [576, 520]] as const) p.fill(circle(fx, fy, 2.6), solid(look.skinLine, 0.45));
      }
      p.fill(outline(face, 4), solid(look.skinLine));
    },
  });
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) {
    const cx = 500 + sign * 112;
    b.drawable({
      id: `D_Cheek${side}`,
      part: 'PartFace',
      parent: 'FaceWarp',
      order: 420,
      box: [cx - 56, 474, cx + 56, 546],
      axes: [{ parameter: 'ParamCheek', keys: [0, 1] }],
      opacity: ([c]) => 0.3 + 0.7 * c!,
      paint: (p) => {
        p.fill(ellipse(cx, 510, 50, 28), radial([cx, 510], 52, look.blush, look.blush, 0.6, 0), { soft: 20 });
        for (let i = -1; i <= 1; i += 1) {
          const hx = cx + i * 15;
          p.fill(stroke([[hx + 5, 502], [hx - 5, 518]], 3, 1.6), solid(look.blush, 0.5));
        }
      },
    });
  }
  b.drawable({
    id: 'D_Nose',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 430,
    box: [486, 490, 514, 518],
    cols: 1,
    rows: 1,
    paint: (p) => {
      p.fill(stroke([[498, 500], [504, 508]], 3.5, 2.2), solid(look.skinLine, 0.75));
      p.fill(circle(494, 497, 2.5), solid('#ffffff', 0.7));
    },
  });
  drawMouth(b, look);
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) {
    drawEye(b, look, side, 500 + sign * EYE_OFFSET, sign);
    drawBrow(b, look, side, 500 + sign * EYE_OFFSET, sign);
  }
}

// The closed mouth's line, in each style; `mx`, `my` is its centre.
function closedLine(look: Look, mx: number, my: number): Point[] {
  switch (look.mouth) {
    case 'cat':
      return [[mx - 22, my - 4], [mx - 11, my + 4], [mx, my - 2], [mx + 11, my + 4], [mx + 22, my - 4]];
    case 'smile':
      return [[mx - 22, my - 5], [mx - 10, my + 3], [mx + 10, my + 3], [mx + 22, my - 5]];
    case 'flat':
      return [[mx - 14, my], [mx + 14, my + 1]];
    case 'small':
      return [[mx - 9, my - 1], [mx, my + 3], [mx + 9, my - 1]];
    case 'smirk':
      return [[mx - 16, my + 2], [mx + 4, my + 2], [mx + 18, my - 6]];
    case 'pout':
      return [[mx - 12, my + 4], [mx, my - 1], [mx + 12, my + 4]];
  }
}

function drawMouth(b: RigBuilder, look: Look): void {
  const [mx, my] = MOUTH;
  // The corners rise with ParamMouthForm (a smile) and fall below zero (a frown).
  const form = (f: number, x: number, y: number): [number, number] => [x + (x - mx) * f * 0.12, y - f * 10 * ((x - mx) / 30) ** 2 + f * 3];
  b.drawable({
    id: 'D_MouthLine',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 440,
    box: [mx - 36, my - 20, mx + 36, my + 20],
    cols: 6,
    rows: 2,
    axes: [
      { parameter: 'ParamMouthForm', keys: [-1, 0, 1] },
      { parameter: 'ParamMouthOpenY', keys: [0, 1] },
    ],
    move: ([f], x, y) => form(f!, x, y),
    opacity: ([, open]) => 1 - open!,
    paint: (p) => {
      p.fill(stroke(closedLine(look, mx, my), 4, 4), solid(look.lash));
      if (look.fang) {
        const fang = polygon([[mx + 6, my + 2], [mx + 16, my + 1], [mx + 11, my + 11]]);
        p.fill(fang, solid('#ffffff'));
        p.fill(outline(fang, 2), solid(look.lash, 0.8));
      }
    },
  });
  // Painted wide open; any smaller opening is the same picture closed toward the upper lip, so
  // a word's quick small openings still read as a mouth, not a slit. Form widens it into a
  // grin or rounds it into an "o", and lifts or drops the corners.
  const mouthShape = curveShape([mx - 28, my - 6], [
    [[mx - 12, my - 1], [mx + 12, my - 1], [mx + 28, my - 6]],
    [[mx + 26, my + 30], [mx - 26, my + 30], [mx - 28, my - 6]],
  ]);
  const openMove = ([f, open]: number[], x: number, y: number): [number, number] => {
    const lip = my - 4;
    const narrow = 1 - Math.max(0, -f!) * 0.35 * open!;
    const ox = mx + (x - mx) * (0.62 + 0.38 * Math.sqrt(open!)) * narrow * (1 + Math.max(0, f!) * 0.15);
    const oy = lip + (y - lip) * (0.06 + 0.94 * open!);
    return [ox, oy - f! * 9 * ((ox - mx) / 30) ** 2 + f! * 3];
  };
  const openAxes = [
    { parameter: 'ParamMouthForm', keys: [-1, 0, 1] },
    { parameter: 'ParamMouthOpenY', keys: [0, 1] },
  ];
  b.drawable({
    id: 'D_MouthOpen',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 441,
    box: [mx - 32, my - 12, mx + 32, my + 28],
    cols: 6,
    rows: 3,
    axes: openAxes,
    move: openMove,
    opacity: ([, open]) => Math.min(1, open! * 4),
    paint: (p) => {
      p.fill(mouthShape, linear([0, my - 6], [0, my + 24], '#5e1424', '#a3334a'));
      p.fill(outline(mouthShape, 3.5), solid(look.lash));
    },
  });
  b.drawable({
    id: 'D_Teeth',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 442,
    box: [mx - 32, my - 12, mx + 32, my + 28],
    cols: 6,
    rows: 3,
    masks: ['D_MouthOpen'],
    axes: openAxes,
    move: openMove,
    opacity: ([, open]) => Math.min(1, open! * 4),
    paint: (p) => {
      p.fill(ellipse(mx, my + 24, 20, 11), linear([0, my + 14], [0, my + 30], '#ff8e9f', '#e0606f'));
      p.fill(stroke([[mx - 24, my - 4], [mx + 24, my - 4]], 9, 9), solid('#ffffff'));
      if (look.fang) p.fill(polygon([[mx + 8, my - 2], [mx + 18, my - 2], [mx + 13, my + 8]]), solid('#ffffff'));
    },
  });
}

// Where an eye's outline and lash line lie for one style, around centre `cx`.
function eyeGeometry(look: Look, cx: number, sign: number): { white: Shape; lash: Point[]; half: number; top: number; bottom: number; tilt: number } {
  const e = EYES[look.eyes];
  const k = look.eyeSize;
  const half = e.half * k;
  const top = e.top * k;
  const bottom = e.bottom * k;
  const tilt = e.tilt;
  const outer = cx + sign * half;
  const inner = cx - sign * half;
  const oy = EYE_Y - 14 - tilt;
  const iy = EYE_Y - 14 + tilt * 0.3;
  const white = curveShape([inner, iy], [
    [[cx - sign * half * 0.8, EYE_Y - top], [cx + sign * half * 0.7, EYE_Y - top - tilt * 0.4], [outer, oy]],
    [[outer + sign * 4, EYE_Y + bottom * 0.6], [cx + sign * half * 0.5, EYE_Y + bottom], [cx, EYE_Y + bottom]],
    [[cx - sign * half * 0.5, EYE_Y + bottom], [inner - sign * 4, EYE_Y + bottom * 0.6], [inner, iy]],
  ]);
  const lash: Point[] = [
    [inner, iy + 4],
    [cx - sign * half * 0.6, EYE_Y - top + 10],
    [cx, EYE_Y - top + 4 - tilt * 0.2],
    [cx + sign * half * 0.6, EYE_Y - top + 8 - tilt * 0.6],
    [outer, oy - 4],
    [outer + sign * 10, oy + 4],
  ];
  return { white, lash, half, top, bottom, tilt };
}

function paintIris(p: PartPicture, look: Look, x: number, y: number, rx: number, ry: number): void {
  const iris = ellipse(x, y, rx, ry);
  p.fill(iris, linear([0, y - ry], [0, y + ry], look.irisTop, look.irisBottom));
  // The lid's shadow across the top of the iris, and light pooling at the bottom.
  p.fill(ellipse(x, y - ry * 0.7, rx * 1.1, ry * 0.5), solid(look.lash, 0.45), { soft: 14, clip: iris });
  p.fill(ellipse(x, y + ry * 0.45, rx * 0.75, ry * 0.4), radial([x, y + ry * 0.6], rx, look.irisBottom, look.irisBottom, 0.95, 0), { soft: 10 });
  switch (look.iris) {
    case 'slit':
      p.fill(ellipse(x, y, rx * 0.18, ry * 0.78), solid(look.lash, 0.95));
      break;
    case 'dot':
      p.fill(ellipse(x, y, rx * 0.62, ry * 0.62), solid(look.lash, 0.95));
      break;
    case 'ring':
      p.fill(outline(ellipse(x, y, rx * 0.68, ry * 0.68), 3), solid(look.irisBottom, 0.8));
      p.fill(ellipse(x, y - 2, rx * 0.42, ry * 0.48), solid(look.lash, 0.9));
      break;
    case 'layered':
      for (let i = 0; i < 12; i += 1) {
        const a = (i / 12) * Math.PI * 2;
        p.fill(stroke([[x + Math.cos(a) * rx * 0.45, y + Math.sin(a) * ry * 0.45], [x + Math.cos(a) * rx * 0.9, y + Math.sin(a) * ry * 0.9]], 2.5, 1), solid(look.irisBottom, 0.55), { clip: iris });
      }
      p.fill(ellipse(x, y - 2, rx * 0.42, ry * 0.48), solid(look.lash, 0.9));
      break;
    default:
      p.fill(ellipse(x, y - 2, rx * 0.45, ry * 0.5), solid(look.lash, 0.9));
  }
  p.fill(outline(iris, 3), solid(look.lash, 0.85));
  if (look.iris === 'star') {
    const star: Point[] = Array.from({ length: 8 }, (_, i) => {
      const a = -Math.PI / 2 + (i * Math.PI) / 4;
      const r = i % 2 === 0 ? rx * 0.42 : rx * 0.12;
      return [x - rx * 0.3 + Math.cos(a) * r, y - ry * 0.32 + Math.sin(a) * r];
    });
    p.fill(polygon(star), solid('#ffffff'));
  } else {
    p.fill(ellipse(x - rx * 0.36, y - ry * 0.38, rx * 0.32, ry * 0.3), solid('#ffffff'));
  }
  p.fill(circle(x + rx * 0.36, y + ry * 0.4, rx * 0.15), solid('#ffffff', 0.9));
  if (look.iris === 'sparkle') {
    p.fill(circle(x + rx * 0.45, y - ry * 0.5, rx * 0.1), solid('#ffffff', 0.85));
    p.fill(circle(x - rx * 0.1, y + ry * 0.55, rx * 0.07), solid('#ffffff', 0.7));
  }
}

function drawEye(b: RigBuilder, look: Look, side: 'L' | 'R', cx: number, sign: number): void {
  const openId = `ParamEye${side}Open`;
  const { white, lash, half, top, bottom, tilt } = eyeGeometry(look, cx, sign);
  const lidY = EYE_Y + bottom * 0.7; // where the upper lid meets the lower one when closed
  const closeTo = ([open]: number[], x: number, y: number): [number, number] => [x, lidY + (y - lidY) * (0.04 + 0.96 * open!)];
  const eyeAxes = [{ parameter: openId, keys: [0, 1] }];
  const boxTop = EYE_Y - top - Math.abs(tilt) - 12;
  b.drawable({
    id: `D_EyeWhite${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 450,
    box: [cx - half - 8, boxTop, cx + half + 8, EYE_Y + bottom + 6],
    cols: 4,
    rows: 6,
    axes: eyeAxes,
    move: closeTo,
    paint: (p) => {
      p.fill(white, linear([0, EYE_Y - top], [0, EYE_Y + 10], '#d9d0ea', '#ffffff'));
    },
  });
  const irisX = cx + sign * 2;
  const irisY = EYE_Y + bottom * 0.1;
  const rx = Math.min(36 * look.eyeSize, half * 0.8);
  const ry = Math.min(45 * look.eyeSize, (top + bottom) * 0.5);
  b.drawable({
    id: `D_Iris${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 451,
    box: [irisX - rx - 6, irisY - ry - 6, irisX + rx + 6, irisY + ry + 6],
    masks: [`D_EyeWhite${side}`],
    axes: [
      { parameter: 'ParamEyeBallX', keys: [-1, 0, 1] },
      { parameter: 'ParamEyeBallY', keys: [-1, 0, 1] },
    ],
    move: ([ex, ey], x, y) => [x + ex! * half * 0.32, y - ey! * 11],
    paint: (p) => paintIris(p, look, irisX, irisY, rx, ry),
  });
  const outer = lash[4]!;
  const thickness = look.lashes === 'heavy' || look.lashes === 'square' ? [5, 10] : look.lashes === 'light' ? [3, 4] : [4, 7];
  b.drawable({
    id: `D_Lash${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 452,
    box: [cx - half - 24, boxTop - 10, cx + half + 24, EYE_Y + 6],
    cols: 6,
    rows: 2,
    axes: eyeAxes,
    move: ([open], x, y) => {
      // Closed, the lash arc flips into a gentle downward curve along the lid line.
      const closedY = lidY - 6 - (y - (EYE_Y - top * 0.6)) * 0.35;
      return [x, closedY + (y - closedY) * open!];
    },
    paint: (p) => {
      p.fill(stroke(lash, thickness[0]!, thickness[1]!), solid(look.lash));
      if (look.lashes === 'heavy' || look.lashes === 'flick') {
        p.fill(stroke([[outer[0] - sign * 6, outer[1] - 4], [outer[0] + sign * 14, outer[1] - 18]], 5, 1.5), solid(look.lash));
        p.fill(stroke([[outer[0] - sign * 18, outer[1] - 10], [outer[0] - sign * 4, outer[1] - 26]], 4, 1.5), solid(look.lash));
      }
      if (look.lashes === 'square') p.fill(stroke([[lash[1]![0], lash[1]![1] - 3], [lash[3]![0], lash[3]![1] - 3]], 6, 6), solid(look.lash));
      // The crease of the upper lid, faint.
      p.fill(stroke(lash.slice(1, 5).map(([x, y]) => [x, y - 12] as Point), 2.5, 1.5), solid(look.skinLine, 0.45));
    },
  });
  b.drawable({
    id: `D_LowerLash${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 453,
    box: [cx - half, EYE_Y + bottom - 14, cx + half + 4, EYE_Y + bottom + 12],
    cols: 2,
    rows: 1,
    paint: (p) => {
      const y = EYE_Y + bottom;
      p.fill(stroke([[cx - half * 0.45, y - 2], [cx, y], [cx + sign * half * 0.55, y - 4]], 2.5, 2.5), solid(look.lash, 0.65));
      if (look.lashes === 'lower') for (const t of [0.2, 0.45, 0.7]) p.fill(stroke([[cx + sign * half * t, y - 2], [cx + sign * half * (t + 0.06), y + 8]], 2.5, 1), solid(look.lash, 0.7));
    },
  });
  b.drawable({
    id: `D_EyeSmile${side}`,
    part: 'PartEyesSmile',
    parent: 'FaceWarp',
    order: 454,
    box: [cx - 50, EYE_Y - 12, cx + 50, EYE_Y + 40],
    paint: (p) => {
      p.fill(stroke([[cx - 40, EYE_Y + 26], [cx - 20, EYE_Y + 4], [cx, EYE_Y - 2], [cx + 20, EYE_Y + 4], [cx + 40, EYE_Y + 26]], 7, 7), solid(look.lash));
    },
  });
}

// A brow's line (picture-right brow; the other is mirrored), with its two widths.
const BROWS: Record<BrowKind, { points: Point[]; width: [number, number] }> = {
  arched: { points: [[-30, 6], [-6, -6], [30, 0]], width: [5, 2.5] },
  straight: { points: [[-32, 2], [30, -2]], width: [6, 3] },
  thick: { points: [[-30, 4], [0, -4], [30, 2]], width: [11, 7] },
  short: { points: [[-14, 0], [4, -2]], width: [12, 10] },
  angled: { points: [[-32, 10], [0, 0], [30, -8]], width: [7, 3] },
  thin: { points: [[-30, 4], [0, -5], [32, 4]], width: [3, 1.8] },
};

function drawBrow(b: RigBuilder, look: Look, side: 'L' | 'R', cx: number, sign: number): void {
  const browY = EYE_Y - EYES[look.eyes].top * look.eyeSize - 40;
  const { points, width } = BROWS[look.brows];
  b.drawable({
    id: `D_Brow${side}`,
    part: 'PartBrows',
    parent: 'FaceWarp',
    order: 720,
    box: [cx - 42, browY - 22, cx + 42, browY + 22],
    cols: 2,
    rows: 1,
    axes: [
      { parameter: 'ParamBrowY', keys: [-1, 0, 1] },
      { parameter: 'ParamBrowAngle', keys: [-1, 0, 1] },
    ],
    // A positive angle lowers the inner ends: a cross or pouting brow.
    move: ([by, angle], x, y) => [x, y - by! * 12 + angle! * 10 * ((cx - x) * sign) / 34],
    paint: (p) => p.fill(stroke(points.map(([dx, dy]) => [cx + sign * dx, browY + dy] as Point), width[0], width[1]), solid(look.hairLine, 0.7)),
  });
}
