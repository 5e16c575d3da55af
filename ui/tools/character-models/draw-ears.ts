// Ears on the head (fox, cat, dog, bunny, round) and the accessory in the hair.
import type { Accessory, Look } from './look.ts';
import { linear, solid } from './paint.ts';
import type { RigBuilder } from './rig-builder.ts';
import { circle, curveShape, ellipse, outline, polygon, stroke, union, type Point, type Shape } from './shapes.ts';

// Where each ear meets the head, for the ear rotations: "L" is the right of the picture.
export function earBases(look: Look): { left: [number, number]; right: [number, number] } {
  if (look.ears === 'dog') return { left: [650, 250], right: [350, 250] };
  return { left: [618, 210], right: [382, 210] };
}

function earShapes(look: Look, sign: number): { outer: Shape; inner: Shape } | null {
  const x = (dx: number): number => 500 + sign * dx;
  switch (look.ears) {
    case 'fox':
      return {
        outer: curveShape([x(70), 225], [[[x(100), 166], [x(162), 110], [x(206), 74]], [[x(222), 140], [x(212), 205], [x(175), 265]]]),
        inner: curveShape([x(100), 215], [[[x(125), 172], [x(166), 134], [x(194), 112]], [[x(203), 155], [x(195), 205], [x(170), 240]]]),
      };
    case 'cat':
      return {
        outer: curveShape([x(75), 215], [[[x(110), 160], [x(160), 110], [x(190), 85]], [[x(205), 140], [x(200), 200], [x(178), 255]]]),
        inner: curveShape([x(105), 210], [[[x(130), 170], [x(160), 135], [x(180), 118]], [[x(185), 160], [x(180), 200], [x(168), 235]]]),
      };
    case 'bunny':
      return {
        outer: curveShape([x(70), 215], [[[x(40), 120], [x(80), 36], [x(122), 40]], [[x(162), 50], [x(150), 150], [x(130), 230]]]),
        inner: ellipse(x(106), 132, 16, 62),
      };
    case 'round':
      return { outer: circle(x(150), 175, 48), inner: circle(x(150), 178, 26) };
    case 'dog':
      return {
        outer: curveShape([x(120), 215], [[[x(190), 200], [x(230), 280], [x(225), 420]], [[x(200), 440], [x(165), 400], [x(150), 330]]]),
        inner: curveShape([x(150), 250], [[[x(185), 270], [x(205), 330], [x(200), 390]], [[x(185), 395], [x(170), 360], [x(160), 320]]]),
      };
    default:
      return null;
  }
}

export function drawEars(b: RigBuilder, look: Look): void {
  for (const sign of [1, -1]) {
    const shapes = earShapes(look, sign);
    if (!shapes) return;
    const side = sign > 0 ? 'L' : 'R';
    const [x0, y0, x1, y1] = union(shapes.outer, shapes.inner).box;
    b.drawable({
      id: `D_Ear${side}`,
      part: 'PartEars',
      parent: `EarRotation${side}`,
      order: look.ears === 'dog' ? 660 : 350,
      box: [x0 - 4, y0 - 4, x1 + 4, y1 + 4],
      cols: 3,
      rows: 4,
      paint: (p) => {
        p.fill(shapes.outer, linear([0, y0], [0, y1], look.hair, look.hairShadow));
        p.fill(shapes.inner, linear([0, y0], [0, y1], look.earInner, look.hairLight), { clip: shapes.outer });
        if (look.ears === 'fox') {
          for (let i = 0; i < 3; i += 1) {
            const fx = 500 + sign * (150 + i * 14);
            p.fill(stroke([[fx, 250 - i * 6], [fx + sign * 6, 190 - i * 14]], 4, 1), solid('#ffffff', 0.9), { clip: shapes.outer });
          }
        }
        p.fill(outline(shapes.outer, 4), solid(look.hairLine));
      },
    });
  }
}

function starPoints(cx: number, cy: number, r: number): Point[] {
  return Array.from({ length: 10 }, (_, i) => {
    const a = -Math.PI / 2 + (i * Math.PI) / 5;
    const radius = i % 2 === 0 ? r : r * 0.45;
    return [cx + Math.cos(a) * radius, cy + Math.sin(a) * radius] as Point;
  });
}

export function drawAccessory(b: RigBuilder, look: Look): void {
  if (look.accessory === 'none') return;
  const [cx, cy] = look.accessory === 'glasses' ? [500, 440] : [628, 250];
  const line = solid(look.hairLine);
  const parent = look.accessory === 'glasses' ? 'FaceWarp' : 'HeadWarp';
  const boxes: Partial<Record<Accessory, [number, number, number, number]>> = {
    glasses: [360, 370, 640, 510],
    horns: [360, 70, 640, 230],
    headphones: [270, 80, 730, 470],
    kanzashi: [560, 170, 730, 380],
  };
  b.drawable({
    id: 'D_Accessory',
    part: 'PartAccessory',
    parent,
    order: look.accessory === 'horns' ? 340 : 760,
    box: boxes[look.accessory] ?? [cx - 48, cy - 48, cx + 48, cy + 48],
    paint: (p) => {
      const color = solid(look.accessoryColor);
      switch (look.accessory) {
        case 'flower': {
          const petals = union(...Array.from({ length: 5 }, (_, i) => {
            const a = (i * 2 * Math.PI) / 5 - Math.PI / 2;
            return circle(cx + Math.cos(a) * 20, cy + Math.sin(a) * 20, 17);
          }));
          p.fill(petals, linear([cx, cy - 36], [cx, cy + 36], '#ffffff', look.accessoryColor));
          p.fill(outline(petals, 3), line);
          p.fill(circle(cx, cy, 10), solid('#ffb347'));
          p.fill(outline(circle(cx, cy, 10), 2.5), line);
          break;
        }
        case 'bow': {
          const bow = union(
            polygon([[cx, cy], [cx - 42, cy - 26], [cx - 42, cy + 26]]),
            polygon([[cx, cy], [cx + 42, cy - 26], [cx + 42, cy + 26]]),
          );
          p.fill(bow, color);
          p.fill(outline(bow, 3.5), line);
          p.fill(circle(cx, cy, 10), color);
          p.fill(outline(circle(cx, cy, 10), 3), line);
          break;
        }
        case 'clip':
          for (const dy of [-12, 12]) {
            const bar = stroke([[cx - 34, cy + dy + 10], [cx + 34, cy + dy - 10]], 10, 10);
            p.fill(bar, color);
            p.fill(outline(bar, 2.5), line);
          }
          break;
        case 'star': {
          const star = polygon(starPoints(cx, cy, 40));
          p.fill(star, linear([cx, cy - 40], [cx, cy + 40], '#ffffff', look.accessoryColor));
          p.fill(outline(star, 3), line);
          break;
        }
        case 'glasses':
          for (const sign of [1, -1]) {
            const lens = ellipse(500 + sign * 80, 446, 62, 52);
            p.fill(lens, solid('#ffffff', 0.12));
            p.fill(stroke([[500 + sign * 60, 410], [500 + sign * 100, 400]], 6, 2), solid('#ffffff', 0.5), { clip: lens });
            p.fill(outline(lens, 6), color);
          }
          p.fill(stroke([[468, 436], [500, 428], [532, 436]], 5, 5), color);
          break;
        case 'horns':
          for (const sign of [1, -1]) {
            const horn = curveShape([500 + sign * 80, 220], [
              [[500 + sign * 90, 160], [500 + sign * 110, 110], [500 + sign * 125, 80]],
              [[500 + sign * 130, 130], [500 + sign * 135, 180], [500 + sign * 130, 225]],
            ]);
            p.fill(horn, linear([0, 80], [0, 225], '#fff6e0', look.accessoryColor));
            for (const y of [150, 180, 205]) p.fill(stroke([[500 + sign * 90, y], [500 + sign * 135, y - 8]], 3, 3), solid(look.hairLine, 0.35), { clip: horn });
            p.fill(outline(horn, 3.5), line);
          }
          break;
        case 'headphones': {
          const band = stroke([[318, 360], [300, 220], [380, 110], [500, 90], [620, 110], [700, 220], [682, 360]], 18, 18);
          p.fill(band, color);
          p.fill(outline(band, 3), line);
          for (const sign of [1, -1]) {
            const cup = ellipse(500 + sign * 186, 400, 38, 60);
            p.fill(cup, linear([0, 340], [0, 460], look.accessoryColor, look.outfitShadow));
            p.fill(ellipse(500 + sign * 196, 400, 20, 40), solid(look.collar));
            p.fill(outline(cup, 3.5), line);
          }
          break;
        }
        case 'kanzashi': {
          p.fill(stroke([[580, 300], [700, 190]], 8, 6), solid('#6b3b22'));
          const blossom = union(...Array.from({ length: 5 }, (_, i) => circle(640 + Math.cos(i * 1.2566) * 16, 240 + Math.sin(i * 1.2566) * 16, 14)));
          p.fill(blossom, linear([0, 220], [0, 260], '#ffffff', look.accessoryColor));
          p.fill(outline(blossom, 3), line);
          p.fill(circle(640, 240, 7), solid('#ffd24a'));
          for (let i = 0; i < 3; i += 1) {
            p.fill(stroke([[650 + i * 14, 256], [652 + i * 14, 300 + i * 14]], 2, 2), solid('#d8c080'));
            p.fill(circle(652 + i * 14, 306 + i * 14, 7), solid(look.ribbon));
          }
          break;
        }
      }
    },
  });
}
