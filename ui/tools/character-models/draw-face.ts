// The face: skin, cheeks, nose, mouth, eyes and brows. "L" is the character's left, which is
// the right of the picture.
import type { Look } from './look.ts';
import { linear, radial, solid } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, ellipse, outline, polygon, stroke, type Point, type Shape } from './shapes.ts';

export const FACE_SHAPE: Shape = curveShape([328, 350], [
  [[326, 470], [420, 588], [500, 600]],
  [[580, 588], [674, 470], [672, 350]],
  [[672, 170], [328, 170], [328, 350]],
]);

const EYE_Y = 440;
const EYE_OFFSET = 78;
const MOUTH: Point = [500, 548];

export function drawFace(b: RigBuilder, look: Look, bangsShadow: Shape): void {
  b.drawable({
    id: 'D_Face',
    part: 'PartFace',
    parent: 'HeadWarp',
    order: 400,
    box: [320, 170, 680, 610],
    paint: (p) => {
      p.fill(FACE_SHAPE, linear([0, 300], [0, 600], look.skin, look.skin));
      p.fill(bangsShadow, solid(look.skinShadow, 0.9), { clip: FACE_SHAPE });
      p.fill(outline(FACE_SHAPE, 4), solid(look.skinLine));
    },
  });
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) {
    const cx = 500 + sign * 112;
    b.drawable({
      id: `D_Cheek${side}`,
      part: 'PartFace',
      parent: 'FaceWarp',
      order: 420,
      box: [cx - 50, 480, cx + 50, 540],
      axes: [{ parameter: 'ParamCheek', keys: [0, 1] }],
      opacity: ([c]) => 0.35 + 0.65 * c!,
      paint: (p) => {
        p.fill(ellipse(cx, 510, 44, 22), radial([cx, 510], 46, '#ff8fb0', '#ff8fb0', 0.55, 0), { soft: 16 });
        for (let i = -1; i <= 1; i += 1) {
          const x = cx + i * 16;
          p.fill(stroke([[x + 6, 500], [x - 6, 520]], 3.2, 2), solid('#f0607f', 0.55));
        }
      },
    });
  }
  b.drawable({
    id: 'D_Nose',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 430,
    box: [488, 496, 512, 516],
    cols: 1,
    rows: 1,
    paint: (p) => p.fill(stroke([[497, 502], [503, 508]], 3.5, 2.5), solid(look.skinLine, 0.8)),
  });
  drawMouth(b, look);
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) drawEye(b, look, side, 500 + sign * EYE_OFFSET, sign);
}

function drawMouth(b: RigBuilder, look: Look): void {
  const [mx, my] = MOUTH;
  // A small cat-like "w" mouth whose corners rise with ParamMouthForm.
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
    move: ([form], x, y) => [x, y - form! * 9 * ((x - mx) / 30) ** 2 + form! * 3],
    opacity: ([, open]) => 1 - open!,
    paint: (p) => {
      const line: Point[] = [[mx - 22, my - 4], [mx - 11, my + 4], [mx, my - 2], [mx + 11, my + 4], [mx + 22, my - 4]];
      p.fill(stroke(line, 4, 4), solid(look.lash));
      if (look.fang) {
        const fang = polygon([[mx + 6, my + 2], [mx + 16, my + 1], [mx + 11, my + 11]]);
        p.fill(fang, solid('#ffffff'));
        p.fill(outline(fang, 2), solid(look.lash, 0.8));
      }
    },
  });
  const mouthShape = curveShape([mx - 26, my - 8], [
    [[mx - 10, my - 2], [mx + 10, my - 2], [mx + 26, my - 8]],
    [[mx + 24, my + 24], [mx - 24, my + 24], [mx - 26, my - 8]],
  ]);
  const openMove = ([open]: number[], x: number, y: number): [number, number] => [
    mx + (x - mx) * (0.7 + 0.3 * open!),
    my - 6 + (y - my + 6) * (0.08 + 0.92 * open!),
  ];
  b.drawable({
    id: 'D_MouthOpen',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 441,
    box: [mx - 30, my - 12, mx + 30, my + 22],
    axes: [{ parameter: 'ParamMouthOpenY', keys: [0, 1] }],
    move: openMove,
    opacity: ([open]) => Math.min(1, open! * 3),
    paint: (p) => {
      p.fill(mouthShape, linear([0, my - 8], [0, my + 20], '#6d1a2c', '#9c2a40'));
      p.fill(outline(mouthShape, 3.5), solid(look.lash));
    },
  });
  b.drawable({
    id: 'D_Tongue',
    part: 'PartFace',
    parent: 'FaceWarp',
    order: 442,
    box: [mx - 30, my - 12, mx + 30, my + 22],
    masks: ['D_MouthOpen'],
    axes: [{ parameter: 'ParamMouthOpenY', keys: [0, 1] }],
    move: openMove,
    opacity: ([open]) => Math.min(1, open! * 3),
    paint: (p) => p.fill(ellipse(mx, my + 20, 20, 12), solid('#f47f92')),
  });
}

function drawEye(b: RigBuilder, look: Look, side: 'L' | 'R', cx: number, sign: number): void {
  const openId = `ParamEye${side}Open`;
  const lidY = EYE_Y + 38; // where the upper lid meets the lower one when closed
  const white = curveShape([cx - 46, EYE_Y - 14], [
    [[cx - 40, EYE_Y - 52], [cx + 40, EYE_Y - 56], [cx + 46, EYE_Y - 14]],
    [[cx + 50, EYE_Y + 30], [cx + 24, EYE_Y + 50], [cx, EYE_Y + 50]],
    [[cx - 24, EYE_Y + 50], [cx - 50, EYE_Y + 30], [cx - 46, EYE_Y - 14]],
  ]);
  const closeTo = ([open]: number[], x: number, y: number): [number, number] => [x, lidY + (y - lidY) * (0.04 + 0.96 * open!)];
  const eyeAxes = [{ parameter: openId, keys: [0, 1] }];
  b.drawable({
    id: `D_EyeWhite${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 450,
    box: [cx - 52, EYE_Y - 54, cx + 52, EYE_Y + 54],
    cols: 4,
    rows: 6,
    axes: eyeAxes,
    move: closeTo,
    paint: (p) => {
      p.fill(white, linear([0, EYE_Y - 50], [0, EYE_Y + 10], '#e8e2f4', '#ffffff'));
    },
  });
  const irisX = cx + sign * 2;
  const irisY = EYE_Y + 6;
  b.drawable({
    id: `D_Iris${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 451,
    box: [irisX - 42, irisY - 50, irisX + 42, irisY + 50],
    masks: [`D_EyeWhite${side}`],
    axes: [
      { parameter: 'ParamEyeBallX', keys: [-1, 0, 1] },
      { parameter: 'ParamEyeBallY', keys: [-1, 0, 1] },
    ],
    move: ([ex, ey], x, y) => [x + ex! * 15, y - ey! * 11],
    paint: (p) => {
      const iris = ellipse(irisX, irisY, 36, 45);
      p.fill(iris, linear([0, irisY - 45], [0, irisY + 45], look.irisTop, look.irisBottom));
      p.fill(ellipse(irisX, irisY + 18, 26, 20), radial([irisX, irisY + 26], 30, look.irisBottom, look.irisBottom, 0.9, 0), { soft: 10 });
      p.fill(ellipse(irisX, irisY - 2, 16, 23), solid(look.lash, 0.9));
      p.fill(outline(iris, 3), solid(look.lash, 0.85));
      p.fill(ellipse(irisX - 13, irisY - 17, 12, 14), solid('#ffffff'));
      p.fill(circle(irisX + 13, irisY + 18, 5.5), solid('#ffffff', 0.95));
      p.fill(circle(irisX + 18, irisY - 22, 3.5), solid('#ffffff', 0.8));
    },
  });
  // The upper lash line, thick with a flick at the outer corner; it travels down to close.
  const outer = cx + sign * 50;
  const inner = cx - sign * 46;
  const lash: Point[] = [
    [inner, EYE_Y - 10],
    [cx - sign * 30, EYE_Y - 40],
    [cx, EYE_Y - 48],
    [cx + sign * 30, EYE_Y - 42],
    [outer, EYE_Y - 20],
    [outer + sign * 10, EYE_Y - 10],
  ];
  b.drawable({
    id: `D_Lash${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 452,
    box: [cx - 62, EYE_Y - 60, cx + 62, EYE_Y - 2],
    cols: 6,
    rows: 2,
    axes: eyeAxes,
    move: ([open], x, y) => {
      // Closed, the lash arc flips into a gentle downward curve along the lid line.
      const closedY = lidY - 6 - (y - (EYE_Y - 30)) * 0.35;
      return [x, closedY + (y - closedY) * open!];
    },
    paint: (p) => {
      p.fill(stroke(lash, 5, 9), solid(look.lash));
      p.fill(stroke([[outer - sign * 6, EYE_Y - 24], [outer + sign * 12, EYE_Y - 36]], 5, 2), solid(look.lash));
      p.fill(stroke([[cx - sign * 22, EYE_Y - 40], [cx + sign * 22, EYE_Y - 42]], 3, 3), solid(look.lash, 0.25));
    },
  });
  b.drawable({
    id: `D_LowerLash${side}`,
    part: 'PartEyesNormal',
    parent: 'FaceWarp',
    order: 453,
    box: [cx - 36, EYE_Y + 40, cx + 36, EYE_Y + 58],
    cols: 2,
    rows: 1,
    paint: (p) => p.fill(stroke([[cx - 22, EYE_Y + 49], [cx, EYE_Y + 52], [cx + 22, EYE_Y + 49]], 2.5, 2.5), solid(look.lash, 0.7)),
  });
  b.drawable({
    id: `D_EyeSmile${side}`,
    part: 'PartEyesSmile',
    parent: 'FaceWarp',
    order: 454,
    box: [cx - 50, EYE_Y - 10, cx + 50, EYE_Y + 40],
    paint: (p) => {
      p.fill(stroke([[cx - 40, EYE_Y + 26], [cx - 20, EYE_Y + 4], [cx, EYE_Y - 2], [cx + 20, EYE_Y + 4], [cx + 40, EYE_Y + 26]], 7, 7), solid(look.lash));
    },
  });
  const browY = EYE_Y - 92;
  b.drawable({
    id: `D_Brow${side}`,
    part: 'PartBrows',
    parent: 'FaceWarp',
    order: 720,
    box: [cx - 40, browY - 18, cx + 40, browY + 18],
    cols: 2,
    rows: 1,
    axes: [
      { parameter: 'ParamBrowY', keys: [-1, 0, 1] },
      { parameter: 'ParamBrowAngle', keys: [-1, 0, 1] },
    ],
    // A positive angle lowers the inner ends: a cross or pouting brow.
    move: ([by, angle], x, y) => [x, y - by! * 12 + angle! * 9 * ((cx - x) * sign) / 34],
    paint: (p) => p.fill(stroke([[cx - sign * 30, browY + 4], [cx, browY - 4], [cx + sign * 30, browY + 2]], 5, 3), solid(look.hairLine, 0.85)),
  });
}
