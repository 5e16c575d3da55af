// Hair in layers: the mass behind the head (and tails, braid, buns), the side locks and the
// fringe. Each is painted darker underneath and toward its tips, with strand lines that follow
// its fall, broken highlight streaks across the crown and a rim light on the far edge.
import type { FringeKind, HairKind, Look } from './look.ts';
import { linear, solid, type PartPicture } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curvePath, curveShape, ellipse, outline, polygon, strandCurves, stroke, subtract, translate, union, type Point, type Shape } from './shapes.ts';

// Fringe outlines from the picture's right temple to its left: alternating tips and notches.
const FRINGES: Record<FringeKind, Point[]> = {
  swept: [[700, 410], [668, 318], [650, 384], [610, 300], [572, 372], [528, 292], [470, 360], [446, 300], [392, 396], [372, 318], [330, 380], [302, 410]],
  blunt: [[700, 410], [690, 372], [640, 380], [600, 368], [560, 378], [520, 366], [480, 378], [440, 368], [400, 378], [360, 368], [312, 376], [302, 410]],
  parted: [[700, 410], [676, 330], [664, 392], [618, 290], [590, 348], [540, 250], [512, 230], [500, 214], [488, 230], [460, 250], [410, 348], [382, 290], [336, 392], [324, 330], [302, 410]],
  spiky: [[700, 410], [676, 300], [652, 372], [628, 276], [590, 392], [560, 290], [524, 372], [496, 270], [462, 384], [432, 284], [392, 368], [366, 272], [336, 380], [302, 410]],
  wispy: [[700, 410], [684, 340], [666, 396], [640, 330], [614, 388], [590, 318], [560, 384], [536, 322], [508, 390], [480, 320], [450, 386], [424, 324], [396, 392], [368, 330], [338, 398], [322, 346], [302, 410]],
  curtain: [[700, 410], [690, 330], [668, 420], [640, 320], [596, 300], [560, 262], [516, 236], [500, 230], [484, 236], [440, 262], [404, 300], [360, 320], [332, 420], [310, 330], [302, 410]],
  choppy: [[700, 410], [688, 360], [646, 374], [636, 320], [596, 362], [590, 300], [540, 344], [526, 296], [470, 352], [456, 300], [410, 358], [396, 310], [352, 366], [330, 330], [302, 410]],
};

const BOW: Record<FringeKind, number> = { swept: 0.14, blunt: 0.02, parted: 0.1, spiky: 0.03, wispy: 0.1, curtain: 0.12, choppy: 0.05 };

export function bangsShape(look: Look): Shape {
  const top = curvePath([302, 410], [
    [[280, 190], [380, 112], [500, 112]],
    [[620, 112], [722, 190], [700, 410]],
  ]);
  const fringe = FRINGES[look.fringe];
  return polygon([...top, ...curvePath(fringe[0]!, strandCurves(fringe, BOW[look.fringe])).slice(1)]);
}

export function bangsShadow(look: Look): Shape {
  return translate(bangsShape(look), 6, 18);
}

// Base shading, strands toward the given points, darker tips, rim light and outline.
function paintHair(p: PartPicture, shape: Shape, look: Look, top: number, bottom: number, strands: [Point, Point][]): void {
  p.fill(shape, linear([0, top], [0, bottom], look.hair, look.hairShadow));
  for (const [i, [from, to]] of strands.entries()) {
    const mid: Point = [(from[0] + to[0]) / 2 + (i % 2 ? 8 : -8), (from[1] + to[1]) / 2];
    p.fill(stroke([from, mid, to], 5, 1.2), solid(look.hairLine, 0.38), { clip: shape, soft: 3 });
    p.fill(stroke([[from[0] - 7, from[1] + 10], [mid[0] - 8, mid[1]], [to[0] - 9, to[1] - 14]], 3, 0.8), solid(look.hairLight, 0.35), { clip: shape, soft: 3 });
  }
  // Rim light: the strip of the right edge that the shape leaves when moved a little left.
  const rimSide = polygon([[560, top - 200], [1200, top - 200], [1200, bottom + 200], [560, bottom + 200]]);
  p.fill(subtract(shape, translate(shape, -9, 3)), solid(look.hairLight, 0.55), { clip: rimSide, soft: 3 });
  p.fill(outline(shape, 3.5), solid(look.hairLine));
}

// The band that ties a tail or braid.
function hairTie(p: PartPicture, look: Look, tie: Shape): void {
  p.fill(tie, solid(look.ribbon));
  p.fill(outline(tie, 3), solid(look.outfitLine));
}

// Where the back hair ends, and how its lower edge looks.
const LENGTH: Record<HairKind, number> = { long: 1140, wavy: 1160, hime: 1120, bob: 650, short: 560, spiky: 600, braid: 620, buns: 620, ponytail: 600, twin: 620 };

function backShape(look: Look): Shape {
  const length = LENGTH[look.hairKind];
  const spread = look.hairKind === 'short' || look.hairKind === 'spiky' ? 0 : look.hairKind === 'bob' ? 20 : 50;
  const l = 250 - spread;
  const r = 750 + spread;
  const tips: Point[] = [];
  const count = 10;
  // Long hair narrows toward its tips, which fall at different lengths.
  const taper = length > 900 ? 60 : 0;
  for (let i = 0; i <= count; i += 1) {
    const x = l + taper + ((r - l - 2 * taper) * i) / count;
    const edge = i === 0 || i === count;
    let y: number;
    if (look.hairKind === 'hime') y = length - (edge ? 10 : 0);
    else if (look.hairKind === 'bob') y = length - (i % 2 ? 30 : 0) - (edge ? 0 : 20 * Math.sin((i / count) * Math.PI));
    else if (look.hairKind === 'spiky') y = length + (i % 2 ? -70 : 20);
    else y = length - (i % 2 ? 90 : 0) - (edge ? 70 : 0) + [0, 0, 30, 0, -20, 40, 0, 10, 0, 30, 0][i]!;
    tips.push([x, y]);
  }
  const side = (sign: number): [Point, Point, Point][] => {
    const x0 = sign > 0 ? r : l;
    const end = tips[sign > 0 ? count : 0]!;
    if (look.hairKind === 'wavy') {
      const waves: [Point, Point, Point][] = [];
      for (let k = 0; k < 4; k += 1) {
        const ya = 420 + (k * (end[1] - 420)) / 4;
        const yb = 420 + ((k + 1) * (end[1] - 420)) / 4;
        const xb = k === 3 ? end[0] : x0 + sign * (k % 2 ? 10 : -10) - sign * k * 10;
        waves.push([[x0 + sign * 46 - sign * k * 10, ya + (yb - ya) * 0.3], [x0 - sign * 16 - sign * k * 10, ya + (yb - ya) * 0.7], [xb, yb]]);
      }
      return waves;
    }
    return [[[x0 + sign * 24, 620], [x0 + sign * 10, end[1] - 260], end]];
  };
  const down = side(-1);
  const up = side(1);
  const start: Point = [l, 420];
  const outlinePoints = [
    ...curvePath(start, [[[l - 10, 220], [330, 100], [500, 98]], [[670, 100], [r + 10, 220], [r, 420]]]),
    ...curvePath([r, 420], up).slice(1),
    ...curvePath(tips[count]!, strandCurves([...tips].reverse(), 0.1)).slice(1),
    ...curvePath(tips[0]!, reversed(down, start)).slice(1),
  ];
  return polygon(outlinePoints);
}

// The curves of a path run backwards, ending at `end`.
function reversed(curves: [Point, Point, Point][], start: Point): [Point, Point, Point][] {
  const points: Point[] = [start, ...curves.map((c) => c[2])];
  const out: [Point, Point, Point][] = [];
  for (let i = curves.length - 1; i >= 0; i -= 1) out.push([curves[i]![1], curves[i]![0], points[i]!]);
  return out;
}

export function drawBackHair(b: RigBuilder, look: Look): void {
  const shape = backShape(look);
  const length = LENGTH[look.hairKind];
  const [x0, , x1, y1] = shape.box;
  const strands: [Point, Point][] = [];
  for (let i = 1; i < 8; i += 1) {
    const x = x0 + ((x1 - x0) * i) / 8;
    strands.push([[500 + (x - 500) * 0.6, 220], [x, y1 - 60]]);
  }
  b.drawable({
    id: 'D_HairBack',
    part: 'PartHair',
    parent: 'BackHairSway',
    order: 200,
    box: [x0 - 4, 94, x1 + 4, y1 + 4],
    cols: 4,
    rows: length > 900 ? 8 : 5,
    paint: (p) => paintHair(p, shape, look, 180, length, strands),
  });
  if (look.hairKind === 'twin') drawTwinTails(b, look);
  if (look.hairKind === 'ponytail') drawPonytail(b, look);
  if (look.hairKind === 'buns') drawBuns(b, look);
  if (look.hairKind === 'braid') drawBraid(b, look);
}

function drawTwinTails(b: RigBuilder, look: Look): void {
  for (const sign of [1, -1]) {
    const x = 500 + sign * 205;
    const tail = curveShape([x - sign * 10, 250], [
      [[x + sign * 150, 260], [x + sign * 150, 700], [x + sign * 70, 1090]],
      [[x + sign * 40, 960], [x - sign * 10, 700], [x - sign * 30, 300]],
    ]);
    const [t0, , t1] = tail.box;
    b.drawable({
      id: `D_TwinTail${sign > 0 ? 'L' : 'R'}`,
      part: 'PartHair',
      parent: 'BackHairSway',
      order: 210,
      box: [t0 - 6, 240, t1 + 6, 1100],
      cols: 3,
      rows: 7,
      paint: (p) => {
        const strands: [Point, Point][] = [0.3, 0.55, 0.8].map((t) => [[x + sign * 40 * t, 320], [x + sign * (30 + 60 * t), 1000]]);
        paintHair(p, tail, look, 260, 1090, strands);
        // The tie at the root.
        hairTie(p, look, ellipse(x + sign * 10, 282, 20, 30));
      },
    });
  }
}

function drawPonytail(b: RigBuilder, look: Look): void {
  const tail = curveShape([300, 240], [
    [[200, 300], [180, 600], [230, 1010]],
    [[280, 900], [320, 600], [360, 300]],
  ]);
  b.drawable({
    id: 'D_Ponytail',
    part: 'PartHair',
    parent: 'BackHairSway',
    order: 210,
    box: [170, 220, 380, 1020],
    cols: 3,
    rows: 7,
    paint: (p) => {
      paintHair(p, tail, look, 240, 1010, [[[300, 300], [240, 960]], [[330, 300], [270, 900]]]);
      hairTie(p, look, ellipse(318, 262, 30, 20));
    },
  });
}

function drawBuns(b: RigBuilder, look: Look): void {
  for (const sign of [1, -1]) {
    const cx = 500 + sign * 150;
    const bun = circle(cx, 150, 66);
    b.drawable({
      id: `D_Bun${sign > 0 ? 'L' : 'R'}`,
      part: 'PartHair',
      parent: 'HeadWarp',
      order: 190,
      box: [cx - 72, 78, cx + 72, 222],
      cols: 2,
      rows: 2,
      paint: (p) => {
        p.fill(bun, linear([0, 90], [0, 216], look.hairLight, look.hairShadow));
        for (const a of [0.6, 1.6, 2.6]) p.fill(stroke([[cx + Math.cos(a) * 50, 150 - Math.sin(a) * 50], [cx, 150], [cx - Math.cos(a) * 30, 150 + Math.sin(a) * 40]], 4, 1), solid(look.hairLine, 0.3), { clip: bun });
        p.fill(outline(bun, 3.5), solid(look.hairLine));
      },
    });
  }
}

// A single braid over the picture-right shoulder, swinging with the side locks.
function drawBraid(b: RigBuilder, look: Look): void {
  const links: Shape[] = [];
  for (let i = 0; i < 9; i += 1) {
    const t = i / 8;
    links.push(ellipse(672 + 30 * Math.sin(t * 2), 610 + i * 52, 40 - 8 * t, 34));
  }
  const braid = union(...links);
  b.drawable({
    id: 'D_Braid',
    part: 'PartHair',
    parent: 'SideHairSwayL',
    order: 660,
    box: [620, 560, 750, 1100],
    cols: 2,
    rows: 6,
    paint: (p) => {
      p.fill(braid, linear([0, 580], [0, 1060], look.hair, look.hairShadow));
      for (const link of links) {
        const [lx0, ly0, lx1, ly1] = link.box;
        p.fill(stroke([[lx0 + 8, ly0 + 8], [(lx0 + lx1) / 2, ly1 - 6]], 4, 1), solid(look.hairLine, 0.4), { clip: link });
        p.fill(ellipse((lx0 + lx1) / 2 - 8, ly0 + 16, 12, 6), solid(look.hairLight, 0.6), { soft: 6 });
      }
      p.fill(outline(braid, 3.5), solid(look.hairLine));
      hairTie(p, look, ellipse(700, 1040, 26, 12));
      const tuft = curveShape([680, 1048], [[[670, 1080], [690, 1096], [700, 1100]], [[710, 1096], [730, 1080], [720, 1048]]]);
      p.fill(tuft, solid(look.hairShadow));
      p.fill(outline(tuft, 3), solid(look.hairLine));
    },
  });
}

// How long the locks at the temples fall.
const SIDE_LENGTH: Record<HairKind, number> = { long: 700, wavy: 720, hime: 640, bob: 580, short: 520, spiky: 540, braid: 600, buns: 640, ponytail: 620, twin: 660 };

export function drawFrontHair(b: RigBuilder, look: Look): void {
  const bangs = bangsShape(look);
  const fringe = FRINGES[look.fringe];
  b.drawable({
    id: 'D_HairFront',
    part: 'PartHair',
    parent: 'BangsSway',
    order: 700,
    box: [270, look.ahoge ? 60 : 105, 730, 430],
    cols: 5,
    rows: 4,
    paint: (p) => {
      if (look.ahoge) {
        const strand = curveShape([488, 118], [
          [[482, 92], [500, 70], [544, 66]],
          [[520, 78], [506, 96], [510, 118]],
        ]);
        p.fill(strand, linear([0, 66], [0, 118], look.hairLight, look.hair));
        p.fill(outline(strand, 3.5), solid(look.hairLine));
      }
      // Strand lines from the crown into every notch of the fringe.
      const strands: [Point, Point][] = fringe.filter((_, i) => i % 2 === 0 && i > 0 && i < fringe.length - 1).map(([x, y]) => [[500 + (x - 500) * 0.35, 150], [x, y - 6]]);
      paintHair(p, bangs, look, 120, 400, strands);
      // Highlights: a broken ring of slim diamonds across the crown, pointing down the
      // strands, over a faint soft band, instead of one glossy stripe.
      const ring = (t: number): Point => [500 - Math.cos(t) * 172, 258 - Math.sin(t) * 58];
      p.fill(stroke(Array.from({ length: 9 }, (_, i) => ring(Math.PI * (0.18 + (i / 8) * 0.64))), 22, 22), solid(look.hairLight, 0.28), { clip: bangs, soft: 14 });
      for (let i = 0; i < 9; i += 1) {
        const [x, y] = ring(Math.PI * (0.18 + (i / 8) * 0.64));
        const tall = i % 3 === 1 ? 46 : 30;
        const w = i % 2 ? 6 : 9;
        const lean = (x - 500) * 0.05;
        p.fill(polygon([[x + lean, y - tall * 0.35], [x + w, y], [x - lean * 0.5, y + tall], [x - w, y]]), solid(look.hairLight, 0.9), { clip: bangs, soft: 2 });
      }
      p.fill(outline(bangs, 3.5), solid(look.hairLine));
    },
  });
  const sideLength = SIDE_LENGTH[look.hairKind];
  for (const sign of [1, -1]) {
    const root = 500 + sign * 168;
    const blunt = look.hairKind === 'hime';
    const lock = polygon(
      curvePath([root - sign * 10, 270], [
        [[root + sign * 40, 330], [root + sign * 40, sideLength - 120], [root + sign * (blunt ? 30 : 14), sideLength]],
        ...(blunt
          ? ([
              [[root + sign * 10, sideLength + 2], [root - sign * 20, sideLength + 2], [root - sign * 34, sideLength]],
              [[root - sign * 38, 400], [root - sign * 30, 290], [root - sign * 10, 270]],
            ] as [Point, Point, Point][])
          : ([
              [[root - sign * 10, sideLength - 110], [root - sign * 30, 360], [root - sign * 38, 300]],
              [[root - sign * 30, 285], [root - sign * 20, 275], [root - sign * 10, 270]],
            ] as [Point, Point, Point][])),
      ]),
    );
    const side = sign > 0 ? 'L' : 'R';
    b.drawable({
      id: `D_HairSide${side}`,
      part: 'PartHair',
      parent: `SideHairSway${side}`,
      order: 650,
      box: [Math.min(root - sign * 45, root + sign * 45), 262, Math.max(root - sign * 45, root + sign * 45), sideLength + 8],
      cols: 2,
      rows: 5,
      paint: (p) => paintHair(p, lock, look, 280, sideLength, [[[root, 300], [root + sign * 8, sideLength - 30]]]),
    });
  }
}
