// Hair: the mass behind the head, the fringe, the side locks and twin tails.
import type { Look } from './look.ts';
import { linear, solid } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { curvePath, curveShape, outline, polygon, strandCurves, stroke, translate, type Point, type Shape } from './shapes.ts';

const FRINGE: Point[] = [
  [700, 410], [655, 300], [628, 392], [590, 302], [548, 380], [508, 296], [468, 386], [428, 300], [392, 380], [350, 300], [302, 410],
];

export function bangsShape(): Shape {
  const top = curvePath([302, 410], [
    [[280, 190], [380, 112], [500, 112]],
    [[620, 112], [722, 190], [700, 410]],
  ]);
  return polygon([...top, ...curvePath(FRINGE[0]!, strandCurves(FRINGE, 0.12)).slice(1)]);
}

export function bangsShadow(): Shape {
  return translate(bangsShape(), 0, 16);
}

function hairShading(look: Look, top: number, bottom: number): ReturnType<typeof linear> {
  return linear([0, top], [0, bottom], look.hair, look.hairShadow);
}

export function drawBackHair(b: RigBuilder, look: Look): void {
  const length = look.hairKind === 'long' ? 880 : 640;
  const tips: Point[] = [];
  for (let i = 0; i <= 8; i += 1) {
    const x = 250 + (500 * i) / 8;
    tips.push([x, i % 2 === 0 ? length + (i === 0 || i === 8 ? -40 : 0) : length - 70]);
  }
  const shape = polygon([
    ...curvePath([250, length - 40], [
      [[225, 420], [300, 110], [500, 108]],
      [[700, 110], [775, 420], [750, length - 40]],
    ]),
    ...curvePath(tips[8]!, strandCurves([...tips].reverse(), 0.1)).slice(1),
  ]);
  b.drawable({
    id: 'D_HairBack',
    part: 'PartHair',
    parent: 'BackHairSway',
    order: 200,
    box: [215, 100, 785, length + 10],
    cols: 4,
    rows: 6,
    paint: (p) => {
      p.fill(shape, linear([0, 200], [0, length], look.hairShadow, look.hair));
      // Strands: a few long, thin darker lines that follow the fall of the hair.
      for (const x of [285, 330, 670, 715]) {
        const sway = x < 500 ? -12 : 12;
        p.fill(stroke([[x + sway, 300], [x + sway / 2, 500], [x, length - 90]], 3, 1), solid(look.hairLine, 0.3), { clip: shape });
      }
      p.fill(outline(shape, 4), solid(look.hairLine));
    },
  });
  if (look.hairKind === 'twin') drawTwinTails(b, look);
}

function drawTwinTails(b: RigBuilder, look: Look): void {
  for (const sign of [1, -1]) {
    const x = 500 + sign * 215;
    const tail = curveShape([x - sign * 20, 260], [
      [[x + sign * 120, 300], [x + sign * 110, 640], [x + sign * 40, 820]],
      [[x + sign * 20, 700], [x - sign * 30, 500], [x - sign * 20, 260]],
    ]);
    b.drawable({
      id: `D_TwinTail${sign > 0 ? 'L' : 'R'}`,
      part: 'PartHair',
      parent: 'BackHairSway',
      order: 190,
      box: [Math.min(x - 40, x + sign * 130), 250, Math.max(x - 40, x + sign * 130) + 40, 830],
      cols: 3,
      rows: 6,
      paint: (p) => {
        p.fill(tail, hairShading(look, 260, 820));
        p.fill(outline(tail, 4), solid(look.hairLine));
      },
    });
  }
}

export function drawFrontHair(b: RigBuilder, look: Look): void {
  const bangs = bangsShape();
  b.drawable({
    id: 'D_HairFront',
    part: 'PartHair',
    parent: 'BangsSway',
    order: 700,
    box: [270, look.ahoge ? 40 : 105, 730, 415],
    cols: 5,
    rows: 4,
    paint: (p) => {
      if (look.ahoge) {
        const strand = curveShape([488, 118], [
          [[480, 80], [500, 50], [548, 48]],
          [[520, 62], [506, 86], [510, 118]],
        ]);
        p.fill(strand, solid(look.hair));
        p.fill(outline(strand, 3.5), solid(look.hairLine));
      }
      p.fill(bangs, hairShading(look, 120, 400));
      // The ring of light across the crown that glossy hair shows.
      const ring: Point[] = [[340, 240], [390, 205], [450, 190], [500, 186], [550, 190], [610, 205], [660, 240]];
      p.fill(stroke(ring, 18, 18), solid(look.hairLight, 0.85), { clip: bangs });
      for (const [x0, x1] of [[430, 445], [560, 548], [500, 502]] as const) {
        p.fill(stroke([[x0, 140], [x1, 290]], 3, 1), solid(look.hairLine, 0.35), { clip: bangs });
      }
      p.fill(outline(bangs, 4), solid(look.hairLine));
    },
  });
  const sideLength = look.hairKind === 'bob' ? 560 : 650;
  for (const sign of [1, -1]) {
    const root = 500 + sign * 168;
    const lock = polygon(
      curvePath([root - sign * 10, 270], [
        [[root + sign * 40, 330], [root + sign * 40, sideLength - 120], [root + sign * 14, sideLength]],
        [[root - sign * 10, sideLength - 110], [root - sign * 30, 360], [root - sign * 38, 300]],
        [[root - sign * 30, 285], [root - sign * 20, 275], [root - sign * 10, 270]],
      ]),
    );
    const side = sign > 0 ? 'L' : 'R';
    b.drawable({
      id: `D_HairSide${side}`,
      part: 'PartHair',
      parent: `SideHairSway${side}`,
      order: 650,
      box: [Math.min(root - sign * 45, root + sign * 45), 262, Math.max(root - sign * 45, root + sign * 45), sideLength + 6],
      cols: 2,
      rows: 5,
      paint: (p) => {
        p.fill(lock, hairShading(look, 280, sideLength));
        p.fill(outline(lock, 4), solid(look.hairLine));
      },
    });
  }
}
