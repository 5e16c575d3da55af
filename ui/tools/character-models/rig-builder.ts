// Builds a rig and its texture atlas from parts described in canvas coordinates: each drawable
// is a grid mesh over its painted picture, carried by warp and rotation deformers whose keyforms
// come from functions of the key values.
import type { Deformer, Drawable, KeyAxis, Rig, RigParameter, RigPart } from '../../src/character-core/rig-format.ts';
import { RIG_SIGNATURE, RIG_VERSION } from '../../src/character-core/rig-format.ts';
import { PartPicture } from './paint.ts';
import { encodePng } from './png.ts';
import type { RestLayer } from './rest-pose.ts';

export type Box = [number, number, number, number]; // x0, y0, x1, y1 in canvas units

// Every combination of key values, the first axis varying fastest (the rig's form order).
function keyCombinations(axes: KeyAxis[]): number[][] {
  let combos: number[][] = [[]];
  for (const axis of axes) {
    const next: number[][] = [];
    for (const key of axis.keys) for (const combo of combos) next.push([...combo, key]);
    combos = next;
  }
  return combos;
}

const round = (n: number): number => Math.round(n * 10) / 10;

export interface DrawableSpec {
  id: string;
  part: string;
  parent: string | null;
  order: number;
  box: Box;
  cols?: number;
  rows?: number;
  masks?: string[];
  axes?: KeyAxis[];
  // Where a rest vertex goes at the given key values (defaults to staying put).
  move?: (keys: number[], x: number, y: number) => [number, number];
  opacity?: (keys: number[]) => number;
  paint: (picture: PartPicture) => void;
}

const PADDING = 3;

// Texels beside a cell that filtering may read into it: bilinear at the third mipmap level (a
// quarter of the size) reads texels made from the full-size picture up to eight texels away.
const FILTER_REACH = 8;

// Whether a mesh cell (its corners as shares of the picture) and the texels filtering reads
// beside it are all clear: such a cell draws nothing, and without a GPU each of its pixels still
// costs the renderer. Leaving them out spares about a seventh of a frame's fragments.
function cellIsClear(picture: PartPicture, u0: number, v0: number, u1: number, v1: number): boolean {
  const x0 = Math.max(0, Math.floor(u0 * picture.width) - FILTER_REACH);
  const y0 = Math.max(0, Math.floor(v0 * picture.height) - FILTER_REACH);
  const x1 = Math.min(picture.width, Math.ceil(u1 * picture.width) + FILTER_REACH);
  const y1 = Math.min(picture.height, Math.ceil(v1 * picture.height) + FILTER_REACH);
  for (let y = y0; y < y1; y += 1) {
    for (let x = x0; x < x1; x += 1) if (picture.pixels[(y * picture.width + x) * 4 + 3]! * 255 >= 0.5) return false;
  }
  return true;
}

export class RigBuilder {
  private readonly parameters: RigParameter[] = [];
  private readonly parts: RigPart[] = [];
  private readonly deformers: Deformer[] = [];
  private readonly drawables: { spec: DrawableSpec; picture: PartPicture; cols: number; rows: number }[] = [];

  constructor(
    readonly width: number,
    readonly height: number,
    private readonly textureScale: number,
    // Without painting, only the rig's geometry is right (the atlas stays empty): for checks
    // that pose the character many times.
    private readonly painted = true,
  ) {}

  parameter(id: string, min: number, max: number, def = 0): void {
    this.parameters.push({ id, min, max, default: def });
  }

  part(id: string, opacity = 1): void {
    this.parts.push({ id, opacity });
  }

  warp(
    id: string,
    parent: string | null,
    box: Box,
    cols: number,
    rows: number,
    axes: KeyAxis[],
    displace: (keys: number[], u: number, v: number) => [number, number],
  ): void {
    const [x0, y0, x1, y1] = box;
    const forms = keyCombinations(axes).map((keys) => {
      const points: number[] = [];
      for (let r = 0; r <= rows; r += 1) {
        for (let c = 0; c <= cols; c += 1) {
          const u = c / cols;
          const v = r / rows;
          const [dx, dy] = displace(keys, u, v);
          points.push(round(x0 + (x1 - x0) * u + dx), round(y0 + (y1 - y0) * v + dy));
        }
      }
      return { points };
    });
    this.deformers.push({ type: 'warp', id, parent, rect: [x0, y0, x1 - x0, y1 - y0], cols, rows, axes, forms });
  }

  rotation(
    id: string,
    parent: string | null,
    pivot: [number, number],
    axes: KeyAxis[],
    form: (keys: number[]) => { angle: number; dx?: number; dy?: number; scale?: number },
  ): void {
    const forms = keyCombinations(axes).map((keys) => {
      const f = form(keys);
      return { angle: round(f.angle), x: round(pivot[0] + (f.dx ?? 0)), y: round(pivot[1] + (f.dy ?? 0)), scale: f.scale ?? 1 };
    });
    this.deformers.push({ type: 'rotation', id, parent, pivot, axes, forms });
  }

  drawable(spec: DrawableSpec): void {
    const [x0, y0, x1, y1] = spec.box;
    const left = x0 - PADDING;
    const top = y0 - PADDING;
    const width = Math.ceil((x1 - x0 + 2 * PADDING) * this.textureScale);
    const height = Math.ceil((y1 - y0 + 2 * PADDING) * this.textureScale);
    const picture = new PartPicture(left, top, width, height, this.textureScale);
    if (this.painted) spec.paint(picture);
    picture.finish();
    this.drawables.push({ spec, picture, cols: spec.cols ?? 4, rows: spec.rows ?? 4 });
  }

  // Every part's picture with its opacity at the default parameter values, for previews.
  restLayers(): RestLayer[] {
    const defaults = new Map(this.parameters.map((p) => [p.id, p.default]));
    const partOpacity = new Map(this.parts.map((p) => [p.id, p.opacity]));
    return this.drawables.map(({ spec, picture }) => {
      const keys = (spec.axes ?? []).map((axis) => defaults.get(axis.parameter) ?? 0);
      const opacity = (spec.opacity ? spec.opacity(keys) : 1) * (partOpacity.get(spec.part) ?? 1);
      return { id: spec.id, picture, order: spec.order, opacity, masks: spec.masks ?? [] };
    });
  }

  build(atlasWidth: number): { rig: Rig; png: Buffer } {
    const placed = this.packAtlas(atlasWidth);
    const atlasHeight = Math.ceil(Math.max(...placed.map((p) => p.y + p.picture.height)) / 4) * 4;
    const atlas = new Uint8Array(atlasWidth * atlasHeight * 4);
    for (const { picture, x, y } of placed) {
      for (let row = 0; row < picture.height; row += 1) {
        for (let col = 0; col < picture.width; col += 1) {
          const from = (row * picture.width + col) * 4;
          const to = ((y + row) * atlasWidth + x + col) * 4;
          for (let c = 0; c < 4; c += 1) atlas[to + c] = Math.round(Math.min(Math.max(picture.pixels[from + c]!, 0), 1) * 255);
        }
      }
    }
    const drawables: Drawable[] = this.drawables.map(({ spec, picture, cols, rows }, i) => {
      const { x, y } = placed.find((p) => p.index === i)!;
      const positions: number[] = [];
      const uvs: number[] = [];
      const left = picture.left;
      const top = picture.top;
      const right = left + picture.width / this.textureScale;
      const bottom = top + picture.height / this.textureScale;
      for (let r = 0; r <= rows; r += 1) {
        for (let c = 0; c <= cols; c += 1) {
          const px = left + ((right - left) * c) / cols;
          const py = top + ((bottom - top) * r) / rows;
          positions.push(round(px), round(py));
          uvs.push(
            Math.round(((x + (picture.width * c) / cols) / atlasWidth) * 1e5) / 1e5,
            Math.round(((y + (picture.height * r) / rows) / atlasHeight) * 1e5) / 1e5,
          );
        }
      }
      const indices: number[] = [];
      for (let r = 0; r < rows; r += 1) {
        for (let c = 0; c < cols; c += 1) {
          if (this.painted && cellIsClear(picture, c / cols, r / rows, (c + 1) / cols, (r + 1) / rows)) continue;
          const a = r * (cols + 1) + c;
          indices.push(a, a + 1, a + cols + 1, a + 1, a + cols + 2, a + cols + 1);
        }
      }
      const axes = spec.axes ?? [];
      const forms = keyCombinations(axes).map((keys) => {
        const moved = spec.move
          ? positions.flatMap((_, k) => (k % 2 === 0 ? spec.move!(keys, positions[k]!, positions[k + 1]!).map(round) : []))
          : undefined;
        return { opacity: spec.opacity ? Math.round(spec.opacity(keys) * 1000) / 1000 : 1, ...(moved ? { positions: moved } : {}) };
      });
      return { id: spec.id, part: spec.part, parent: spec.parent, texture: 0, order: spec.order, positions, uvs, indices, masks: spec.masks ?? [], axes, forms };
    });
    const rig: Rig = {
      signature: RIG_SIGNATURE,
      version: RIG_VERSION,
      canvas: { width: this.width, height: this.height, pixelsPerUnit: this.width / 2 },
      parameters: this.parameters,
      parts: this.parts,
      deformers: this.deformers,
      drawables,
    };
    return { rig, png: encodePng(atlasWidth, atlasHeight, atlas) };
  }

  // Shelf packing, tallest pictures first.
  private packAtlas(atlasWidth: number): { index: number; picture: PartPicture; x: number; y: number }[] {
    const order = this.drawables.map((d, index) => ({ index, picture: d.picture })).sort((a, b) => b.picture.height - a.picture.height);
    const placed: { index: number; picture: PartPicture; x: number; y: number }[] = [];
    let x = 0;
    let y = 0;
    let shelf = 0;
    for (const entry of order) {
      if (entry.picture.width > atlasWidth) throw new Error(`picture of ${this.drawables[entry.index]!.spec.id} is wider than the atlas`);
      if (x + entry.picture.width > atlasWidth) {
        x = 0;
        y += shelf + 2;
        shelf = 0;
      }
      placed.push({ ...entry, x, y });
      x += entry.picture.width + 2;
      shelf = Math.max(shelf, entry.picture.height);
    }
    return placed;
  }
}
