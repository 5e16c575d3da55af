// Which mipmap level of a model's texture is sampled. Without a GPU, sampling the full-size atlas
// for a character drawn at a fraction of that size cost the most of a frame; the level nearest
// the drawn size, filtered bilinearly, looks the same for much less work.
import type { RigModel } from '../../character-core';

export interface TextureSize {
  width: number;
  height: number;
}

// Extents smaller than this (model units or texture coordinates) say nothing of the density.
const SMALLEST_EXTENT = 1e-4;

function extent(values: ArrayLike<number>, offset: number): number {
  let low = Infinity;
  let high = -Infinity;
  for (let i = offset; i < values.length; i += 2) {
    low = Math.min(low, values[i]!);
    high = Math.max(high, values[i]!);
  }
  return high - low;
}

// The fewest texels of texture `textureIndex` that one model unit spans in any drawable using it,
// across or up and down, from the drawables' current shapes; null when no drawable tells.
export function texelsPerUnit(model: RigModel, textureIndex: number, size: TextureSize): number | null {
  let fewest = Infinity;
  model.drawableTextureIndices.forEach((texture, d) => {
    if (texture !== textureIndex) return;
    const positions = model.drawableVertexPositions[d]!;
    const uvs = model.drawableUvs[d]!;
    for (const [axis, texels] of [
      [0, size.width],
      [1, size.height],
    ] as const) {
      const span = extent(positions, axis);
      const uvSpan = extent(uvs, axis);
      if (span < SMALLEST_EXTENT || uvSpan < SMALLEST_EXTENT) continue;
      fewest = Math.min(fewest, (uvSpan * texels) / span);
    }
  });
  return Number.isFinite(fewest) ? fewest : null;
}

// The highest level (level k has 2^k times fewer texels across) that still has a texel or more
// per screen pixel, so that nothing gets blurrier.
export function baseLevel(texelsPerPixel: number, size: TextureSize): number {
  const levels = Math.floor(Math.log2(Math.max(size.width, size.height))) + 1;
  if (!(texelsPerPixel > 1)) return 0;
  return Math.min(levels - 1, Math.floor(Math.log2(texelsPerPixel)));
}
