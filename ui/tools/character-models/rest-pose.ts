// The character at rest, composited from its painted parts without a renderer: every part's
// picture where it was painted, back to front, at the opacity of the default parameter values,
// clipped by its masks. Good for small previews; poses and keyform moves are left out.
import type { PartPicture } from './paint.ts';
import { encodePng } from './png.ts';

export interface RestLayer {
  id: string;
  picture: PartPicture;
  order: number;
  opacity: number;
  masks: string[];
}

export interface Image {
  width: number;
  height: number;
  pixels: Float32Array; // straight alpha, 0…1
}

// Samples a picture's alpha at a canvas point (0 outside it).
function alphaAt(picture: PartPicture, x: number, y: number): number {
  const px = Math.floor((x - picture.left) * picture.scale);
  const py = Math.floor((y - picture.top) * picture.scale);
  if (px < 0 || py < 0 || px >= picture.width || py >= picture.height) return 0;
  return picture.pixels[(py * picture.width + px) * 4 + 3]!;
}

// The canvas rectangle [x0, y0, x1, y1] at `size` × `size`·(height/width) pixels.
export function composeRest(layers: RestLayer[], rect: [number, number, number, number], width: number): Image {
  const [x0, y0, x1, y1] = rect;
  const unit = (x1 - x0) / width;
  const height = Math.round((y1 - y0) / unit);
  const pixels = new Float32Array(width * height * 4);
  const byId = new Map(layers.map((layer) => [layer.id, layer]));
  for (const layer of [...layers].sort((a, b) => a.order - b.order)) {
    if (layer.opacity <= 0) continue;
    const pic = layer.picture;
    const masks = layer.masks.map((id) => byId.get(id)!.picture);
    for (let row = 0; row < height; row += 1) {
      const y = y0 + (row + 0.5) * unit;
      if (y < pic.top || y >= pic.top + pic.height / pic.scale) continue;
      for (let col = 0; col < width; col += 1) {
        const x = x0 + (col + 0.5) * unit;
        const px = Math.floor((x - pic.left) * pic.scale);
        const py = Math.floor((y - pic.top) * pic.scale);
        if (px < 0 || py < 0 || px >= pic.width || py >= pic.height) continue;
        const from = (py * pic.width + px) * 4;
        let a = pic.pixels[from + 3]! * layer.opacity;
        for (const mask of masks) a *= alphaAt(mask, x, y);
        if (a <= 0) continue;
        const to = (row * width + col) * 4;
        const under = pixels[to + 3]! * (1 - a);
        const out = a + under;
        for (let c = 0; c < 3; c += 1) pixels[to + c] = (pic.pixels[from + c]! * a + pixels[to + c]! * under) / out;
        pixels[to + 3] = out;
      }
    }
  }
  return { width, height, pixels };
}

// Box-filters an image down by a whole factor and encodes it as PNG.
export function imagePng(image: Image, factor = 1): Buffer {
  const width = Math.floor(image.width / factor);
  const height = Math.floor(image.height / factor);
  const out = new Uint8Array(width * height * 4);
  for (let row = 0; row < height; row += 1) {
    for (let col = 0; col < width; col += 1) {
      const sum = [0, 0, 0, 0];
      for (let dy = 0; dy < factor; dy += 1) {
        for (let dx = 0; dx < factor; dx += 1) {
          const i = ((row * factor + dy) * image.width + col * factor + dx) * 4;
          const a = image.pixels[i + 3]!;
          for (let c = 0; c < 3; c += 1) sum[c]! += image.pixels[i + c]! * a;
          sum[3]! += a;
        }
      }
      const o = (row * width + col) * 4;
      const alpha = sum[3]! / (factor * factor);
      for (let c = 0; c < 3; c += 1) out[o + c] = Math.round((sum[3]! > 0 ? sum[c]! / sum[3]! : 0) * 255);
      out[o + 3] = Math.round(alpha * 255);
    }
  }
  return encodePng(width, height, out);
}
