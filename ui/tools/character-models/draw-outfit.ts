// What each outfit adds over the torso: collars, lapels, hoods, wraps, ties and bows.
import { FADE_FROM, FADE_TO, TORSO_SHAPE } from './figure.ts';
import type { Look } from './look.ts';
import { linear, solid, type PartPicture } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, ellipse, intersect, outline, polygon, stroke, union, type Shape } from './shapes.ts';

// Both halves of a shape given by its picture-right half (x measured from the middle).
function pair(half: (sign: number) => Shape): Shape {
  return union(half(1), half(-1));
}

function x(sign: number, dx: number): number {
  return 500 + sign * dx;
}

function filled(p: PartPicture, shape: Shape, color: string, line: string, shadow?: string): void {
  const [, y0, , y1] = shape.box;
  p.fill(shape, shadow ? linear([0, y0], [0, y1], color, shadow) : solid(color), { clip: TORSO_SHAPE });
  p.fill(outline(shape, 3.5), solid(line), { clip: TORSO_SHAPE });
}

function buttons(p: PartPicture, look: Look, cx: number, ys: number[], color: string): void {
  for (const y of ys) {
    p.fill(circle(cx, y, 7), solid(color));
    p.fill(outline(circle(cx, y, 7), 2), solid(look.outfitLine));
  }
}

function bow(p: PartPicture, look: Look, cx: number, cy: number, size: number): void {
  const s = size;
  const loops = union(
    curveShape([cx, cy], [[[cx - 30 * s, cy - 40 * s], [cx - 80 * s, cy - 30 * s], [cx - 70 * s, cy + 10 * s]], [[cx - 60 * s, cy + 40 * s], [cx - 20 * s, cy + 25 * s], [cx, cy]]]),
    curveShape([cx, cy], [[[cx + 30 * s, cy - 40 * s], [cx + 80 * s, cy - 30 * s], [cx + 70 * s, cy + 10 * s]], [[cx + 60 * s, cy + 40 * s], [cx + 20 * s, cy + 25 * s], [cx, cy]]]),
    polygon([[cx - 8 * s, cy], [cx - 40 * s, cy + 90 * s], [cx - 18 * s, cy + 84 * s], [cx, cy + 10 * s]]),
    polygon([[cx + 8 * s, cy], [cx + 40 * s, cy + 90 * s], [cx + 18 * s, cy + 84 * s], [cx, cy + 10 * s]]),
  );
  p.fill(loops, linear([0, cy - 40 * s], [0, cy + 90 * s], look.ribbon, look.ribbon));
  p.fill(stroke([[cx - 60 * s, cy - 4 * s], [cx - 24 * s, cy]], 6 * s, 2), solid('#ffffff', 0.35), { clip: loops });
  p.fill(stroke([[cx + 20 * s, cy + 14 * s], [cx + 56 * s, cy + 16 * s]], 8 * s, 3), solid('#000000', 0.18), { clip: loops, soft: 6 });
  p.fill(outline(loops, 3.5), solid(look.outfitLine));
  p.fill(ellipse(cx, cy + 2, 13 * s, 15 * s), solid(look.ribbon));
  p.fill(outline(ellipse(cx, cy + 2, 13 * s, 15 * s), 3), solid(look.outfitLine));
}

function tie(p: PartPicture, look: Look, top: number): void {
  const shape = polygon([[486, top], [514, top], [520, top + 24], [530, top + 230], [500, top + 266], [470, top + 230], [480, top + 24]]);
  p.fill(shape, linear([0, top], [0, top + 260], look.ribbon, look.ribbon));
  for (let y = top + 40; y < top + 240; y += 44) p.fill(stroke([[470, y + 20], [530, y - 10]], 9, 9), solid('#ffffff', 0.22), { clip: shape });
  p.fill(outline(shape, 3), solid(look.outfitLine));
  p.fill(outline(polygon([[480, top - 6], [520, top - 6], [514, top + 24], [486, top + 24]]), 3), solid(look.outfitLine));
  p.fill(polygon([[480, top - 6], [520, top - 6], [514, top + 24], [486, top + 24]]), solid(look.ribbon));
}

const paintOutfit: Record<Look['outfitKind'], (p: PartPicture, look: Look) => void> = {
  sailor: (p, look) => {
    const collar = pair((s) => curveShape([x(s, 46), 642], [[[x(s, 80), 668], [x(s, 130), 690], [x(s, 175), 720]], [[x(s, 140), 790], [x(s, 70), 820], [500, 866]], [[x(s, 24), 790], [x(s, 32), 700], [x(s, 46), 642]]]));
    filled(p, collar, look.collar, look.outfitLine);
    for (const s of [1, -1]) p.fill(stroke([[x(s, 150), 728], [x(s, 70), 800], [x(s, 16), 840]], 5, 5), solid('#ffffff', 0.9), { clip: collar });
    bow(p, look, 500, 850, 1);
  },
  hoodie: (p, look) => {
    const hood = curveShape([360, 700], [[[380, 630], [620, 630], [640, 700]], [[600, 740], [560, 700], [500, 700]], [[440, 700], [400, 740], [360, 700]]]);
    filled(p, hood, look.outfitShadow, look.outfitLine, look.outfit);
    for (const s of [1, -1]) {
      p.fill(stroke([[x(s, 34), 712], [x(s, 40), 820], [x(s, 34), 900]], 6, 6), solid(look.collar));
      p.fill(ellipse(x(s, 34), 910, 7, 14), solid(look.ribbon));
    }
    const pocket = polygon([[400, 1180], [600, 1180], [640, 1330], [360, 1330]]);
    p.fill(outline(pocket, 4), solid(look.outfitLine, 0.8), { clip: TORSO_SHAPE });
    p.fill(stroke([[366, 1200], [400, 1182], [600, 1182], [634, 1200]], 12, 12), solid(look.outfitShadow, 0.8), { clip: TORSO_SHAPE, soft: 10 });
  },
  blazer: (p, look) => {
    const shirt = polygon([[450, 650], [550, 650], [500, 900]]);
    p.fill(shirt, solid('#ffffff'));
    for (const s of [1, -1]) p.fill(polygon([[x(s, 4), 656], [x(s, 54), 648], [x(s, 62), 700], [x(s, 16), 690]]), solid('#f4f2f8'));
    tie(p, look, 680);
    const lapels = pair((s) => polygon([[x(s, 56), 648], [x(s, 120), 690], [x(s, 100), 760], [x(s, 140), 780], [x(s, 6), 960], [x(s, 40), 780]]));
    filled(p, lapels, look.outfitShadow, look.outfitLine);
    buttons(p, look, 520, [1020, 1110], look.collar);
    p.fill(circle(610, 820, 16), solid(look.accessoryColor));
  },
  cardigan: (p, look) => {
    const blouse = polygon([[430, 646], [570, 646], [500, 960]]);
    p.fill(blouse, solid(look.collar));
    const round = pair((s) => curveShape([500, 668], [[[x(s, 40), 700], [x(s, 90), 700], [x(s, 86), 660]], [[x(s, 60), 640], [x(s, 30), 650], [500, 668]]]));
    filled(p, round, '#ffffff', look.outfitLine);
    for (const s of [1, -1]) p.fill(stroke([[x(s, 62), 660], [x(s, 8), 960], [x(s, 8), 1500]], 6, 6), solid(look.outfitLine, 0.7), { clip: TORSO_SHAPE });
    buttons(p, look, 514, [990, 1070, 1150, 1230], look.accessoryColor);
    for (let y = 1230; y < 1420; y += 14) p.fill(stroke([[330, y], [670, y]], 2, 2), solid(look.outfitShadow, 0.5), { clip: TORSO_SHAPE });
    bow(p, look, 500, 692, 0.55);
  },
  kimono: (p, look) => {
    // The left side wraps over the right: a white under-collar, then the collar band.
    const under = polygon([[452, 644], [548, 644], [500, 840]]);
    p.fill(under, solid('#fbf6ee'));
    const band = union(stroke([[556, 640], [470, 900]], 28, 28), stroke([[444, 640], [530, 780]], 28, 28));
    p.fill(band, solid(look.collar), { clip: TORSO_SHAPE });
    p.fill(outline(band, 3), solid(look.outfitLine), { clip: TORSO_SHAPE });
    p.fill(stroke([[572, 660], [474, 960], [462, 1160]], 4, 4), solid(look.outfitLine), { clip: TORSO_SHAPE });
    const obi = polygon([[320, 1120], [680, 1120], [684, 1260], [316, 1260]]);
    p.fill(obi, linear([0, 1120], [0, 1260], look.ribbon, look.outfitShadow), { clip: TORSO_SHAPE });
    p.fill(stroke([[320, 1190], [680, 1190]], 8, 8), solid(look.accessoryColor), { clip: TORSO_SHAPE });
    p.fill(outline(obi, 3.5), solid(look.outfitLine), { clip: TORSO_SHAPE });
    // A scatter of small blossoms printed on the cloth.
    for (const [cx, cy] of [[380, 780], [620, 900], [400, 1020], [600, 1330], [370, 1380]] as const) {
      const flower = union(...[0, 1, 2, 3, 4].map((i) => circle(cx + Math.cos(i * 1.2566) * 11, cy + Math.sin(i * 1.2566) * 11, 9)));
      p.fill(flower, solid('#ffffff', 0.55), { clip: TORSO_SHAPE });
    }
  },
  jacket: (p, look) => {
    const collar = pair((s) => polygon([[x(s, 40), 630], [x(s, 90), 650], [x(s, 110), 720], [x(s, 20), 740]]));
    filled(p, collar, look.outfitShadow, look.outfitLine);
    p.fill(stroke([[500, 740], [500, 1500]], 6, 6), solid(look.outfitLine), { clip: TORSO_SHAPE });
    p.fill(stroke([[500, 750], [500, 1500]], 2, 2), solid('#d8d8e0'), { clip: TORSO_SHAPE });
    p.fill(polygon([[494, 900], [506, 900], [508, 940], [492, 940]]), solid('#d8d8e0'));
    for (const s of [1, -1]) p.fill(stroke([[x(s, 150), 760], [x(s, 140), 1200]], 16, 16), solid(look.collar), { clip: TORSO_SHAPE });
  },
  pinafore: (p, look) => {
    // A dark dress with a bib over a pale blouse.
    const blouse = intersect(TORSO_SHAPE, polygon([[280, 600], [720, 600], [720, 900], [280, 900]]));
    p.fill(blouse, linear([0, 650], [0, 900], look.collar, '#d9d4e4'));
    const dress = curveShape([400, 880], [[[440, 870], [560, 870], [600, 880]], [[620, 1000], [660, 1100], [700, 1500]], [[560, 1500], [440, 1500], [300, 1500]], [[340, 1100], [380, 1000], [400, 880]]]);
    const straps = pair((s) => stroke([[x(s, 110), 720], [x(s, 92), 890]], 24, 24));
    for (const shape of [dress, straps]) filled(p, shape, look.outfit, look.outfitLine, look.outfitShadow);
    const frill = pair((s) => curveShape([500, 652], [[[x(s, 50), 700], [x(s, 100), 690], [x(s, 110), 664]], [[x(s, 70), 640], [x(s, 30), 640], [500, 652]]]));
    filled(p, frill, '#ffffff', look.outfitLine);
    bow(p, look, 500, 690, 0.5);
    for (let i = 0; i < 6; i += 1) p.fill(stroke([[320 + i * 72, 1500], [360 + i * 56, 1120]], 3, 1), solid(look.outfitShadow, 0.8), { clip: dress });
  },
  sweater: (p, look) => {
    const roll = curveShape([440, 600], [[[470, 590], [530, 590], [560, 600]], [[580, 640], [580, 690], [560, 712]], [[520, 724], [480, 724], [440, 712]], [[420, 690], [420, 640], [440, 600]]]);
    p.fill(roll, linear([0, 600], [0, 720], look.outfit, look.outfitShadow));
    for (let i = 0; i < 6; i += 1) p.fill(stroke([[446 + i * 22, 606], [446 + i * 22, 716]], 3, 3), solid(look.outfitShadow, 0.8), { clip: roll });
    p.fill(outline(roll, 3.5), solid(look.outfitLine));
    // Cable knit: braided columns down the front.
    for (const cx of [430, 500, 570]) {
      for (let y = 760; y < 1480; y += 36) {
        p.fill(stroke([[cx - 12, y], [cx + 12, y + 30]], 6, 6), solid(look.outfitShadow, 0.8), { clip: TORSO_SHAPE });
        p.fill(stroke([[cx + 12, y], [cx - 12, y + 30]], 6, 6), solid('#ffffff', 0.18), { clip: TORSO_SHAPE });
      }
    }
  },
  vest: (p, look) => {
    const shirt = polygon([[440, 640], [560, 640], [580, 1000], [420, 1000]]);
    p.fill(shirt, solid(look.collar));
    const points = pair((s) => polygon([[x(s, 6), 668], [x(s, 56), 644], [x(s, 84), 716]]));
    filled(p, points, '#ffffff', look.outfitLine);
    const vest = pair((s) => polygon([[x(s, 90), 690], [x(s, 190), 700], [x(s, 180), 1500], [x(s, 0), 1500], [x(s, 0), 1000]]));
    filled(p, vest, look.outfit, look.outfitLine, look.outfitShadow);
    buttons(p, look, 500, [1060, 1140, 1220], look.accessoryColor);
    bow(p, look, 500, 676, 0.45);
  },
};

export function drawOutfit(b: RigBuilder, look: Look): void {
  b.drawable({
    id: 'D_Outfit',
    part: 'PartBody',
    parent: 'BodyWarp',
    order: 310,
    box: [270, 586, 730, 1494],
    cols: 4,
    rows: 8,
    paint: (p) => {
      paintOutfit[look.outfitKind](p, look);
      p.fadeBelow(FADE_FROM, FADE_TO);
    },
  });
}
