// Below the head: neck, torso with collar and ribbon, and the tail behind.
import type { Look } from './look.ts';
import { linear, solid } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, ellipse, outline, stroke, union, type Point, type Shape } from './shapes.ts';

export const TORSO_SHAPE: Shape = curveShape([455, 640], [
  [[430, 668], [382, 676], [345, 702]],
  [[298, 735], [285, 860], [280, 1012]],
  [[420, 1012], [580, 1012], [720, 1012]],
  [[715, 860], [702, 735], [655, 702]],
  [[618, 676], [570, 668], [545, 640]],
  [[520, 632], [480, 632], [455, 640]],
]);

export function drawBody(b: RigBuilder, look: Look): void {
  const neck = curveShape([466, 560], [
    [[470, 600], [468, 640], [462, 668]],
    [[490, 676], [510, 676], [538, 668]],
    [[532, 640], [530, 600], [534, 560]],
  ]);
  b.drawable({
    id: 'D_Neck',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 290,
    box: [455, 555, 545, 680],
    cols: 2,
    rows: 3,
    paint: (p) => {
      p.fill(neck, solid(look.skin));
      p.fill(ellipse(500, 585, 50, 30), solid(look.skinShadow), { clip: neck });
      p.fill(outline(neck, 3.5), solid(look.skinLine));
    },
  });
  b.drawable({
    id: 'D_Body',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 300,
    box: [275, 628, 725, 1000],
    cols: 4,
    rows: 4,
    paint: (p) => {
      p.fill(TORSO_SHAPE, linear([0, 650], [0, 1000], look.outfit, look.outfitShadow));
      for (const sign of [1, -1]) {
        const seam: Point[] = [[500 + sign * 148, 716], [500 + sign * 160, 820], [500 + sign * 168, 1000]];
        p.fill(stroke(seam, 3, 3), solid(look.outfitLine, 0.7));
        p.fill(curveShape([500 + sign * 150, 720], [
          [[500 + sign * 166, 820], [500 + sign * 170, 920], [500 + sign * 172, 1010]],
          [[500 + sign * 190, 1010], [500 + sign * 210, 1010], [500 + sign * 212, 1010]],
          [[500 + sign * 205, 860], [500 + sign * 190, 740], [500 + sign * 150, 720]],
        ]), solid(look.outfitShadow, 0.8), { clip: TORSO_SHAPE });
      }
      p.fill(outline(TORSO_SHAPE, 4), solid(look.outfitLine));
    },
  });
  const collar = union(
    curveShape([452, 642], [
      [[420, 668], [372, 680], [350, 704]],
      [[380, 740], [440, 770], [500, 812]],
      [[475, 760], [470, 700], [452, 642]],
    ]),
    curveShape([548, 642], [
      [[580, 668], [628, 680], [650, 704]],
      [[620, 740], [560, 770], [500, 812]],
      [[525, 760], [530, 700], [548, 642]],
    ]),
  );
  b.drawable({
    id: 'D_Collar',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 310,
    box: [340, 632, 660, 820],
    paint: (p) => {
      p.fill(collar, solid(look.collar));
      p.fill(stroke([[372, 706], [440, 750], [500, 790]], 5, 5), solid('#ffffff', 0.9), { clip: collar });
      p.fill(stroke([[628, 706], [560, 750], [500, 790]], 5, 5), solid('#ffffff', 0.9), { clip: collar });
      p.fill(outline(collar, 3.5), solid(look.outfitLine));
    },
  });
  drawRibbon(b, look);
  if (look.bell) drawBell(b, look);
}

function drawBell(b: RigBuilder, look: Look): void {
  b.drawable({
    id: 'D_Bell',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 295,
    box: [462, 590, 538, 640],
    cols: 2,
    rows: 2,
    paint: (p) => {
      const band = stroke([[466, 600], [500, 606], [534, 600]], 9, 9);
      p.fill(band, solid(look.ribbon));
      p.fill(outline(band, 2.5), solid(look.outfitLine));
      const bell = circle(500, 620, 11);
      p.fill(bell, linear([492, 622], [508, 644], '#fff3a8', '#e0a81e'));
      p.fill(stroke([[490, 622], [510, 622]], 2.5, 2.5), solid('#8a5a10'), { clip: bell });
      p.fill(circle(500, 627, 2.5), solid('#8a5a10'));
      p.fill(outline(bell, 2.5), solid('#8a5a10'));
      p.fill(circle(496, 615, 3), solid('#ffffff', 0.9));
    },
  });
}

function drawRibbon(b: RigBuilder, look: Look): void {
  const loops = union(
    curveShape([500, 790], [[[470, 750], [420, 760], [430, 800]], [[440, 830], [480, 815], [500, 790]]]),
    curveShape([500, 790], [[[530, 750], [580, 760], [570, 800]], [[560, 830], [520, 815], [500, 790]]]),
    curveShape([492, 796], [[[480, 830], [470, 860], [462, 880]], [[480, 878], [492, 872], [500, 866]], [[500, 840], [500, 820], [492, 796]]]),
    curveShape([508, 796], [[[520, 830], [530, 860], [538, 880]], [[520, 878], [508, 872], [500, 866]], [[500, 840], [500, 820], [508, 796]]]),
  );
  b.drawable({
    id: 'D_Ribbon',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 320,
    box: [420, 745, 580, 885],
    paint: (p) => {
      p.fill(loops, linear([0, 750], [0, 880], look.ribbon, look.ribbon));
      p.fill(stroke([[440, 790], [470, 795]], 4, 2), solid('#ffffff', 0.35), { clip: loops });
      p.fill(outline(loops, 3.5), solid(look.outfitLine));
      p.fill(ellipse(500, 793, 13, 15), solid(look.ribbon));
      p.fill(outline(ellipse(500, 793, 13, 15), 3), solid(look.outfitLine));
    },
  });
}

// A fox tail is a plume of overlapping tufts along a curve, its last third a pale tip.
export function drawTail(b: RigBuilder, look: Look): void {
  if (look.tail === 'none') return;
  const path = (t: number): Point => {
    const u = 1 - t;
    const p0: Point = [600, 960];
    const p1: Point = [760, 940];
    const p2: Point = [880, 760];
    const p3: Point = [800, 520];
    return [
      u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
      u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1],
    ];
  };
  const fox = look.tail === 'fox';
  const along = Array.from({ length: 15 }, (_, i) => path(i / 14));
  let plume: Shape;
  const tip: Shape[] = [];
  if (fox) {
    const tufts = along.map(([x, y], i) => {
      const t = i / 14;
      const tuft = circle(x, y, 28 + 62 * Math.sin(Math.min(t * 1.15, 1) * Math.PI * 0.85));
      if (t > 0.64) tip.push(tuft);
      return tuft;
    });
    plume = union(...tufts);
  } else {
    plume = stroke(along, 34, 24);
  }
  b.drawable({
    id: 'D_Tail',
    part: 'PartTail',
    parent: 'TailBend',
    order: 100,
    box: [540, 430, 960, 1000],
    cols: 4,
    rows: 6,
    paint: (p) => {
      p.fill(plume, linear([600, 960], [820, 560], look.hairShadow, look.hair));
      if (tip.length > 0) p.fill(union(...tip), solid(look.tailTip), { clip: plume });
      p.fill(outline(plume, 4), solid(look.hairLine));
    },
  });
}
