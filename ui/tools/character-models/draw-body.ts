// Below the head: neck, torso, arms and hands, and the tail behind. The light comes from the
// upper left: folds and the far side fall into shadow, the right edge catches a rim light, and
// everything fades out toward the window's bottom edge.
import { drawOutfit } from './draw-outfit.ts';
import type { Look } from './look.ts';
import { linear, radial, solid } from './paint.ts';
import type { PartPicture } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, outline, polygon, stroke, translate, union, type Point, type Shape } from './shapes.ts';
import { FADE_FROM, FADE_TO, TORSO_SHAPE } from './figure.ts';
import { ELBOW, mirrored, SHOULDER, WRIST } from './skeleton.ts';

// Soft cloth shading shared by torso and sleeves: a shadow down the far (right) side, a light
// band down the near side, and a thin rim light along the right edge.
export function shadeCloth(p: PartPicture, shape: Shape, look: Look, light: Point[], shadow: Point[]): void {
  p.fill(stroke(shadow, 46, 30), solid(look.outfitShadow, 0.75), { clip: shape, soft: 30 });
  p.fill(stroke(light, 30, 16), solid('#ffffff', 0.16), { clip: shape, soft: 24 });
  p.fill(translate(outline(shape, 7), -6, 0), solid(look.hairLight, 0.45), { clip: shape, soft: 3 });
}

export function drawBody(b: RigBuilder, look: Look): void {
  const neck = curveShape([466, 540], [
    [[470, 600], [468, 640], [458, 672]],
    [[490, 684], [510, 684], [542, 672]],
    [[532, 640], [530, 600], [534, 540]],
  ]);
  b.drawable({
    id: 'D_Neck',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 290,
    box: [452, 540, 548, 690],
    cols: 2,
    rows: 3,
    paint: (p) => {
      p.fill(neck, linear([0, 560], [0, 680], look.skinShadow, look.skin));
      // The chin's shadow, soft-edged, falls on the neck.
      p.fill(curveShape([440, 540], [[[470, 620], [530, 620], [560, 540]]]), solid(look.skinShadow, 0.95), { clip: neck, soft: 14 });
      p.fill(outline(neck, 3.5), solid(look.skinLine));
    },
  });
  b.drawable({
    id: 'D_Body',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 300,
    box: [270, 630, 730, 1494],
    cols: 4,
    rows: 8,
    paint: (p) => {
      p.fill(TORSO_SHAPE, linear([0, 660], [0, 1400], look.outfit, look.outfitShadow));
      shadeCloth(p, TORSO_SHAPE, look, [[380, 740], [370, 950], [390, 1300]], [[640, 740], [630, 1000], [620, 1400]]);
      // Folds: soft creases pulled from under the arms toward the waist.
      for (const sign of [1, -1]) {
        p.fill(stroke([[500 + sign * 170, 880], [500 + sign * 120, 1010], [500 + sign * 70, 1100]], 9, 2), solid(look.outfitShadow, 0.8), { clip: TORSO_SHAPE, soft: 8 });
        p.fill(stroke([[500 + sign * 150, 1200], [500 + sign * 110, 1320]], 8, 2), solid(look.outfitShadow, 0.7), { clip: TORSO_SHAPE, soft: 8 });
      }
      p.fill(outline(TORSO_SHAPE, 4), solid(look.outfitLine));
      p.fadeBelow(FADE_FROM, FADE_TO);
    },
  });
  drawOutfit(b, look);
  for (const [side, sign] of [['L', 1], ['R', -1]] as const) drawArm(b, look, side, sign);
  if (look.bell) drawBell(b, look);
}

function drawArm(b: RigBuilder, look: Look, side: 'L' | 'R', sign: number): void {
  const at = (p: [number, number]): [number, number] => (sign > 0 ? p : mirrored(p));
  const [sx, sy] = at(SHOULDER);
  const [ex, ey] = at(ELBOW);
  const [wx, wy] = at(WRIST);
  const sleeve = union(
    circle(sx, sy + 26, 42),
    curveShape([sx - 42, sy + 10], [
      [[sx - 40, sy + 120], [ex - 40, ey - 80], [ex - 36, ey]],
      [[ex - 20, ey + 34], [ex + 20, ey + 34], [ex + 36, ey]],
      [[ex + 40, ey - 80], [sx + 44, sy + 120], [sx + 44, sy + 10]],
    ]),
  );
  const sleeveColor = look.outfitKind === 'pinafore' || look.outfitKind === 'vest' ? look.collar : look.outfit;
  const sleeveShadow = look.outfitKind === 'pinafore' || look.outfitKind === 'vest' ? '#d9d4e4' : look.outfitShadow;
  b.drawable({
    id: `D_ArmUpper${side}`,
    part: 'PartBody',
    parent: `Arm${side}`,
    order: 330,
    box: [Math.min(sx, ex) - 50, sy - 40, Math.max(sx, ex) + 50, ey + 40],
    cols: 2,
    rows: 4,
    paint: (p) => {
      p.fill(sleeve, linear([0, sy], [0, ey], sleeveColor, sleeveShadow));
      const far = sign > 0 ? 1 : -1;
      p.fill(stroke([[sx + far * 30, sy + 30], [ex + far * 26, ey - 20]], 26, 18), solid(sleeveShadow, 0.9), { clip: sleeve, soft: 20 });
      p.fill(stroke([[sx - far * 22, sy + 10], [ex - far * 22, ey - 40]], 12, 6), solid('#ffffff', 0.22), { clip: sleeve, soft: 10 });
      if (!look.longSleeves) {
        // A short sleeve ends in a cuff above the elbow; the bare arm carries on below it.
        const cuffY = sy + 120;
        const below = polygon([[sx - 140, cuffY], [sx + 140, cuffY + 6], [sx + 140, ey + 90], [sx - 140, ey + 90]]);
        p.fill(sleeve, linear([0, cuffY], [0, ey], look.skinShadow, look.skin), { clip: below });
        p.fill(stroke([[sx - 48, cuffY], [sx + 48, cuffY + 6]], 16, 16), solid(look.collar), { clip: sleeve });
      }
      p.fill(outline(sleeve, 4), solid(look.outfitLine));
    },
  });
  const forearm = union(
    circle(ex, ey, 33),
    curveShape([ex - 33, ey], [
      [[ex - 34, ey + 80], [wx - 30, wy - 60], [wx - 26, wy]],
      [[wx - 10, wy + 14], [wx + 10, wy + 14], [wx + 26, wy]],
      [[wx + 30, wy - 60], [ex + 34, ey + 80], [ex + 33, ey]],
    ]),
  );
  const long = look.longSleeves;
  b.drawable({
    id: `D_Forearm${side}`,
    part: 'PartBody',
    parent: `Forearm${side}`,
    order: 800,
    box: [Math.min(ex, wx) - 44, ey - 40, Math.max(ex, wx) + 44, wy + 30],
    cols: 2,
    rows: 4,
    paint: (p) => {
      p.fill(forearm, long ? linear([0, ey], [0, wy], sleeveColor, sleeveShadow) : linear([0, ey], [0, wy], look.skin, look.skinShadow));
      const far = sign > 0 ? 1 : -1;
      p.fill(stroke([[ex + far * 24, ey], [wx + far * 20, wy - 10]], 20, 14), solid(long ? sleeveShadow : look.skinShadow, 0.9), { clip: forearm, soft: 16 });
      if (long) {
        const cuff = stroke([[wx - 30, wy - 14], [wx + 30, wy - 10]], 22, 22);
        p.fill(cuff, solid(look.outfitKind === 'sweater' ? look.outfitShadow : look.collar), { clip: forearm });
        p.fill(outline(cuff, 2.5), solid(look.outfitLine, 0.6), { clip: forearm });
      }
      p.fill(outline(forearm, 4), solid(long ? look.outfitLine : look.skinLine));
    },
  });
  drawHand(b, look, side, sign, wx, wy);
}

// A relaxed hand hanging from the wrist: palm, a thumb on the inner side, fingers suggested by
// a few soft lines rather than drawn one by one.
function drawHand(b: RigBuilder, look: Look, side: 'L' | 'R', sign: number, wx: number, wy: number): void {
  const inner = -sign;
  const hand = union(
    curveShape([wx - 26, wy - 6], [
      [[wx - 32, wy + 40], [wx - 22, wy + 82], [wx - 2, wy + 92]],
      [[wx + 18, wy + 96], [wx + 30, wy + 60], [wx + 28, wy - 6]],
      [[wx + 10, wy - 14], [wx - 10, wy - 14], [wx - 26, wy - 6]],
    ]),
    curveShape([wx + inner * 22, wy + 10], [
      [[wx + inner * 40, wy + 26], [wx + inner * 40, wy + 52], [wx + inner * 30, wy + 62]],
      [[wx + inner * 20, wy + 60], [wx + inner * 14, wy + 40], [wx + inner * 10, wy + 24]],
    ]),
  );
  b.drawable({
    id: `D_Hand${side}`,
    part: 'PartBody',
    parent: `Forearm${side}`,
    order: 805,
    box: [wx - 46, wy - 20, wx + 46, wy + 102],
    cols: 2,
    rows: 3,
    paint: (p) => {
      p.fill(hand, linear([0, wy], [0, wy + 95], look.skin, look.skinShadow));
      p.fill(circle(wx - inner * 14, wy + 70, 30), solid(look.skinShadow, 0.7), { clip: hand, soft: 20 });
      for (const dx of [-9, 3, 14]) p.fill(stroke([[wx + dx * -inner, wy + 56], [wx + dx * -inner + 1, wy + 82]], 2.5, 1.5), solid(look.skinLine, 0.45), { clip: hand });
      p.fill(circle(wx + inner * 4, wy + 24, 12), solid('#ffffff', 0.18), { soft: 10, clip: hand });
      p.fill(outline(hand, 3.5), solid(look.skinLine));
    },
  });
}

function drawBell(b: RigBuilder, look: Look): void {
  b.drawable({
    id: 'D_Bell',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 296,
    box: [458, 590, 542, 648],
    cols: 2,
    rows: 2,
    paint: (p) => {
      const band = stroke([[464, 606], [500, 614], [536, 606]], 10, 10);
      p.fill(band, solid(look.ribbon));
      p.fill(outline(band, 2.5), solid(look.outfitLine));
      const bell = circle(500, 628, 12);
      p.fill(bell, radial([495, 622], 18, '#fff6c0', '#d99a12'));
      p.fill(stroke([[489, 630], [511, 630]], 2.5, 2.5), solid('#8a5a10'), { clip: bell });
      p.fill(circle(500, 635, 2.5), solid('#8a5a10'));
      p.fill(outline(bell, 2.5), solid('#8a5a10'));
      p.fill(circle(495, 622, 3), solid('#ffffff', 0.95));
    },
  });
}

// A fox tail is a plume of overlapping tufts along a curve, its last third a pale tip; a cat
// tail a slim curve. Both grow from the hips and rise beside the body.
export function drawTail(b: RigBuilder, look: Look): void {
  if (look.tail === 'none') return;
  const p0: Point = [610, 1290];
  const p1: Point = [790, 1300];
  const p2: Point = [836, 1070];
  const p3: Point = [750, 870];
  const path = (t: number): Point => {
    const u = 1 - t;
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
      const tuft = circle(x, y, 24 + 56 * Math.sin(Math.min(t * 1.15, 1) * Math.PI * 0.85));
      if (t > 0.64) tip.push(tuft);
      return tuft;
    });
    plume = union(...tufts);
  } else {
    plume = stroke(along, 30, 22);
  }
  b.drawable({
    id: 'D_Tail',
    part: 'PartTail',
    parent: 'TailBend',
    order: 100,
    box: fox ? [570, 800, 895, 1350] : [580, 840, 870, 1320],
    cols: 4,
    rows: 6,
    paint: (p) => {
      p.fill(plume, linear([610, 1290], [780, 860], look.hairShadow, look.hair));
      if (tip.length > 0) p.fill(union(...tip), solid(look.tailTip), { clip: plume });
      // Fur strokes following the curve, light on the near side.
      for (let i = 2; i < 13; i += 2) {
        const [x, y] = along[i]!;
        const [nx, ny] = along[i + 1]!;
        p.fill(stroke([[x - 14, y + 6], [nx - 8, ny]], 4, 1), solid(look.hairLight, 0.5), { clip: plume });
        p.fill(stroke([[x + 18, y + 10], [nx + 14, ny + 4]], 5, 1), solid(look.hairLine, 0.25), { clip: plume });
      }
      p.fill(outline(plume, 4), solid(look.hairLine));
      p.fadeBelow(FADE_FROM, FADE_TO);
    },
  });
}
