// Painting shapes into one part's picture: anti-aliased coverage from the distance, colours
// and gradients, clipping to another shape, composited front over back in straight alpha.
import type { Point, Shape } from './shapes.ts';

export type Rgba = [number, number, number, number];
export type Paint = (x: number, y: number) => Rgba;

export function hex(color: string, alpha = 1): Rgba {
  const n = parseInt(color.slice(1), 16);
  return [((n >> 16) & 255) / 255, ((n >> 8) & 255) / 255, (n & 255) / 255, alpha];
}

export function solid(color: string, alpha = 1): Paint {
  const rgba = hex(color, alpha);
  return () => rgba;
}

function mix(a: Rgba, b: Rgba, t: number): Rgba {
  const s = Math.min(Math.max(t, 0), 1);
  return [a[0] + (b[0] - a[0]) * s, a[1] + (b[1] - a[1]) * s, a[2] + (b[2] - a[2]) * s, a[3] + (b[3] - a[3]) * s];
}

export function linear(from: Point, to: Point, a: string, b: string, alphaA = 1, alphaB = alphaA): Paint {
  const ca = hex(a, alphaA);
  const cb = hex(b, alphaB);
  const dx = to[0] - from[0];
  const dy = to[1] - from[1];
  const length2 = dx * dx + dy * dy || 1;
  return (x, y) => mix(ca, cb, ((x - from[0]) * dx + (y - from[1]) * dy) / length2);
}

export function radial(center: Point, radius: number, inner: string, outer: string, alphaInner = 1, alphaOuter = alphaInner): Paint {
  const ci = hex(inner, alphaInner);
  const co = hex(outer, alphaOuter);
  return (x, y) => mix(ci, co, Math.hypot(x - center[0], y - center[1]) / radius);
}

const BLOCK = 8;

export interface FillOptions {
  clip?: Shape; // paint only inside this shape
  soft?: number; // width of a soft edge in canvas units instead of a crisp one
}

// One part's picture: a rectangle of the canvas, sampled at `scale` texels per canvas unit.
// Shapes covering at least this many texels keep their distances per texel while a picture is
// painted: the same outline is filled, shaded, clipped to and stroked many times over.
const CACHED_TEXELS = 6000;

export class PartPicture {
  readonly pixels: Float32Array;
  private distances = new Map<Shape, Float32Array>();

  constructor(
    readonly left: number,
    readonly top: number,
    readonly width: number,
    readonly height: number,
    readonly scale: number,
  ) {
    this.pixels = new Float32Array(width * height * 4);
  }

  fill(shape: Shape, paint: Paint, options: FillOptions = {}): void {
    const soft = options.soft ?? 0;
    const texel = 1 / this.scale;
    const edge = Math.max(soft, texel);
    const [bx0, by0, bx1, by1] = shape.box;
    const x0 = Math.max(0, Math.floor((bx0 - edge - this.left) * this.scale));
    const y0 = Math.max(0, Math.floor((by0 - edge - this.top) * this.scale));
    const x1 = Math.min(this.width, Math.ceil((bx1 + edge - this.left) * this.scale));
    const y1 = Math.min(this.height, Math.ceil((by1 + edge - this.top) * this.scale));
    // Distances change no faster than the position, so one sample at a block's centre tells
    // whether the whole block lies clearly inside or outside the edge.
    const reach = BLOCK * Math.SQRT1_2 * texel + edge;
    for (let by = y0; by < y1; by += BLOCK) {
      for (let bx = x0; bx < x1; bx += BLOCK) {
        const ex = Math.min(bx + BLOCK, x1);
        const ey = Math.min(by + BLOCK, y1);
        const centre = shape.distance(this.left + ((bx + ex) / 2) * texel, this.top + ((by + ey) / 2) * texel);
        if (centre > reach) continue;
        const inside = centre < -reach;
        const clipCentre = options.clip ? options.clip.distance(this.left + ((bx + ex) / 2) * texel, this.top + ((by + ey) / 2) * texel) : -Infinity;
        if (clipCentre > reach) continue;
        const clipInside = clipCentre < -reach;
        for (let py = by; py < ey; py += 1) {
          const y = this.top + (py + 0.5) * texel;
          for (let px = bx; px < ex; px += 1) {
            const x = this.left + (px + 0.5) * texel;
            let coverage = inside ? 1 : this.coverage(this.distance(shape, px, py, x, y), soft);
            if (coverage <= 0) continue;
            if (!clipInside) coverage *= this.coverage(this.distance(options.clip!, px, py, x, y), 0);
            if (coverage <= 0) continue;
            this.blend(py * this.width + px, paint(x, y), coverage);
          }
        }
      }
    }
  }

  // Painting is done: the kept distances are no longer needed.
  finish(): void {
    this.distances.clear();
  }

  private distance(shape: Shape, px: number, py: number, x: number, y: number): number {
    let field = this.distances.get(shape);
    if (!field) {
      const [x0, y0, x1, y1] = shape.box;
      if ((x1 - x0) * (y1 - y0) * this.scale * this.scale < CACHED_TEXELS) return shape.distance(x, y);
      field = new Float32Array(this.width * this.height).fill(NaN);
      this.distances.set(shape, field);
    }
    const i = py * this.width + px;
    let d = field[i]!;
    if (Number.isNaN(d)) {
      d = shape.distance(x, y);
      field[i] = d;
    }
    return d;
  }

  // Fades the picture out toward the bottom: fully kept above `from`, gone at `to` (canvas y),
  // so a figure ends softly instead of being cut by the window's edge.
  fadeBelow(from: number, to: number): void {
    for (let py = 0; py < this.height; py += 1) {
      const y = this.top + (py + 0.5) / this.scale;
      if (y <= from) continue;
      const t = Math.min(1, (y - from) / (to - from));
      const keep = 1 - t * t * (3 - 2 * t);
      for (let px = 0; px < this.width; px += 1) {
        const alpha = (py * this.width + px) * 4 + 3;
        this.pixels[alpha] = this.pixels[alpha]! * keep;
      }
    }
  }

  private coverage(distance: number, soft: number): number {
    const c = soft > 0 ? 0.5 - distance / soft : 0.5 - distance * this.scale;
    return c <= 0 ? 0 : c >= 1 ? 1 : c;
  }

  private blend(pixel: number, color: Rgba, coverage: number): void {
    const p = this.pixels;
    const i = pixel * 4;
    const a = color[3] * coverage;
    const under = p[i + 3]! * (1 - a);
    const out = a + under;
    if (out <= 0) return;
    for (let c = 0; c < 3; c += 1) p[i + c] = (color[c]! * a + p[i + c]! * under) / out;
    p[i + 3] = out;
  }
}
