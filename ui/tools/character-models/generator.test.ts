// The generator's pieces that can quietly go wrong: distances of the shapes everything is
// painted from, the fade at the figure's lower edge, the PNG writer's row filters, the rest-pose
// compositor used for previews, and that the same input always gives the same files.
import { createHash } from 'node:crypto';
import { inflateSync } from 'node:zlib';
import { describe, expect, it } from 'vitest';
import { LOOKS } from './looks.ts';
import { modelFiles } from './model-files.ts';
import { PartPicture, solid } from './paint.ts';
import { encodePng } from './png.ts';
import { composeRest } from './rest-pose.ts';
import { circle, curvePath, ellipse, intersect, outline, polygon, stroke, subtract, translate, union, type Shape } from './shapes.ts';

describe('shapes', () => {
  const square = polygon([[0, 0], [10, 0], [10, 10], [0, 10]]);
  it.each<[string, Shape, number, number, number]>([
    ['circle centre', circle(5, 5, 3), 5, 5, -3],
    ['circle outside', circle(5, 5, 3), 5, 10, 2],
    ['ellipse on its long axis edge', ellipse(0, 0, 10, 5), 10, 0, 0],
    ['ellipse inside on its short axis', ellipse(0, 0, 10, 5), 0, 2.5, -2.5],
    ['polygon centre', square, 5, 5, -5],
    ['polygon edge', square, 10, 5, 0],
    ['polygon outside a corner', square, 13, 14, 5],
    ['stroke middle, half its width', stroke([[0, 0], [10, 0]], 4), 5, 0, -2],
    ['stroke narrowing to its end', stroke([[0, 0], [10, 0]], 4, 2), 10, 2, 1],
    ['outline band centre on the edge', outline(square, 2), 10, 5, -1],
    ['outline band deep inside', outline(square, 2), 5, 5, 4],
    ['union takes the nearer', union(circle(0, 0, 1), circle(10, 0, 1)), 9, 0, 0],
    ['intersect takes the farther', intersect(circle(0, 0, 5), circle(6, 0, 5)), 3, 0, -2],
    ['subtract removes the second', subtract(circle(0, 0, 5), circle(0, 0, 2)), 0, 0, 2],
    ['translate moves the shape', translate(circle(0, 0, 1), 5, 0), 5, 0, -1],
  ])('%s', (_name, shape, x, y, distance) => {
    expect(shape.distance(x, y)).toBeCloseTo(distance, 5);
  });

  it('curve paths start and end on their given points', () => {
    const path = curvePath([0, 0], [[[0, 10], [10, 10], [10, 0]], [[10, -5], [5, -5], [4, 0]]], 8);
    expect(path[0]).toEqual([0, 0]);
    expect(path[8]).toEqual([10, 0]);
    expect(path.at(-1)).toEqual([4, 0]);
    expect(path).toHaveLength(17);
  });
});

describe('painting', () => {
  it.each([
    [90, 1],
    [100, 1],
    [150, 0.5],
    [199, 0],
  ])('a fade from 100 to 200 keeps alpha %s at row y=%s', (y, alpha) => {
    const picture = new PartPicture(0, 0, 4, 220, 1);
    picture.fill(polygon([[-10, -10], [20, -10], [20, 300], [-10, 300]]), solid('#ff0000'));
    picture.fadeBelow(100, 200);
    expect(picture.pixels[(Math.floor(y) * 4 + 1) * 4 + 3]).toBeCloseTo(alpha, 1);
  });

  it('composes the rest pose back to front and clips a layer to its mask', () => {
    const back = new PartPicture(0, 0, 10, 10, 1);
    back.fill(polygon([[0, 0], [10, 0], [10, 10], [0, 10]]), solid('#0000ff'));
    const front = new PartPicture(0, 0, 10, 10, 1);
    front.fill(polygon([[0, 0], [10, 0], [10, 10], [0, 10]]), solid('#ff0000'));
    const mask = new PartPicture(0, 0, 10, 10, 1);
    mask.fill(polygon([[0, 0], [5, 0], [5, 10], [0, 10]]), solid('#ffffff'));
    const image = composeRest(
      [
        { id: 'front', picture: front, order: 2, opacity: 1, masks: ['mask'] },
        { id: 'back', picture: back, order: 1, opacity: 1, masks: [] },
        { id: 'mask', picture: mask, order: 0, opacity: 0, masks: [] },
      ],
      [0, 0, 10, 10],
      10,
    );
    const at = (x: number): number[] => [...image.pixels.slice((5 * 10 + x) * 4, (5 * 10 + x) * 4 + 4)];
    expect(at(2)).toEqual([1, 0, 0, 1]); // inside the mask: the front layer
    expect(at(8)).toEqual([0, 0, 1, 1]); // outside it: the back layer shows
  });
});

// Undoes the PNG row filters (none, left, up, average, Paeth) to get the pixels back.
function decodePng(png: Buffer): { width: number; height: number; pixels: Uint8Array } {
  const width = png.readUInt32BE(16);
  const height = png.readUInt32BE(20);
  const idat = png.subarray(41, png.length - 12 - 4);
  const rows = inflateSync(idat);
  const stride = width * 4;
  const pixels = new Uint8Array(stride * height);
  for (let y = 0; y < height; y += 1) {
    const type = rows[y * (stride + 1)]!;
    for (let i = 0; i < stride; i += 1) {
      const raw = rows[y * (stride + 1) + 1 + i]!;
      const a = i >= 4 ? pixels[y * stride + i - 4]! : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i]! : 0;
      const c = y > 0 && i >= 4 ? pixels[(y - 1) * stride + i - 4]! : 0;
      const p = a + b - c;
      const paeth = Math.abs(p - a) <= Math.abs(p - b) && Math.abs(p - a) <= Math.abs(p - c) ? a : Math.abs(p - b) <= Math.abs(p - c) ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][type]!;
      pixels[y * stride + i] = (raw + predicted) & 0xff;
    }
  }
  return { width, height, pixels };
}

describe('PNG writer', () => {
  it('gives back the pixels of flat areas, gradients and noise alike', () => {
    const width = 24;
    const height = 18;
    const rgba = new Uint8Array(width * height * 4);
    for (let y = 0; y < height; y += 1) {
      for (let x = 0; x < width; x += 1) {
        const i = (y * width + x) * 4;
        rgba.set(y < 6 ? [200, 40, 90, 255] : y < 12 ? [x * 10, y * 12, 128, 200] : [(x * 73 + y * 151) & 255, (x * 31) & 255, (y * 97) & 255, (x * y) & 255], i);
      }
    }
    const decoded = decodePng(encodePng(width, height, rgba));
    expect([decoded.width, decoded.height]).toEqual([width, height]);
    expect(decoded.pixels).toEqual(rgba);
  });
});

describe('generator', () => {
  const digest = (files: Map<string, Buffer>): Record<string, string> =>
    Object.fromEntries([...files].map(([path, data]) => [path, createHash('sha256').update(data).digest('hex')]));

  // Painted small: the same code paths as the real textures at a fraction of the time.
  it.each(LOOKS.map((model) => [model.name, model] as const))('writes the same files for %s twice', (_name, model) => {
    const first = digest(modelFiles(model.name, model.look, 0.2));
    const second = digest(modelFiles(model.name, model.look, 0.2));
    expect(second).toEqual(first);
    expect(Object.keys(first)).toEqual(expect.arrayContaining([`${model.name}.model3.json`, `${model.name}.rig.json`, 'textures/texture_00.png', 'preview.png']));
  }, 60_000);
});
