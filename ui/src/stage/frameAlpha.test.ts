import { describe, expect, it } from 'vitest';
import { FrameAlphaReader } from './frameAlpha';

// Just enough of a WebGL 2 context: it records the blits and fills a read with pixels whose alpha
// is their index + 1.
function context() {
  const blits: number[][] = [];
  const gl = {
    READ_FRAMEBUFFER: 1,
    DRAW_FRAMEBUFFER: 2,
    FRAMEBUFFER: 3,
    RENDERBUFFER: 4,
    SCISSOR_TEST: 5,
    blits,
    disable() {},
    bindFramebuffer() {},
    bindRenderbuffer() {},
    createFramebuffer: () => ({}),
    createRenderbuffer: () => ({}),
    deleteFramebuffer() {},
    deleteRenderbuffer() {},
    renderbufferStorage() {},
    framebufferRenderbuffer() {},
    blitFramebuffer: (...box: number[]) => blits.push(box.slice(0, 8)),
    readPixels(_x: number, _y: number, width: number, height: number, _format: number, _type: number, pixels: Uint8Array) {
      for (let i = 0; i < width * height; i++) pixels.set([9, 9, 9, i + 1], i * 4);
    },
  };
  return gl as unknown as WebGL2RenderingContext & { blits: number[][] };
}

describe('FrameAlphaReader', () => {
  it('halves the frame twice and takes the alpha of every pixel of the quarter', () => {
    const gl = context();
    const mask = new FrameAlphaReader(gl).read(null, 10, 6);
    expect(gl.blits).toEqual([
      [0, 0, 10, 6, 0, 0, 5, 3],
      [0, 0, 5, 3, 0, 0, 3, 2],
    ]);
    expect(mask).toEqual({ alpha: new Uint8Array([1, 2, 3, 4, 5, 6]), width: 3, height: 2, scale: 4 });
  });

  it('reads into the same buffers while the frame keeps its size, and new ones after a resize', () => {
    const reader = new FrameAlphaReader(context());
    const first = reader.read(null, 400, 600).alpha;
    expect(reader.read(null, 400, 600).alpha).toBe(first);
    const resized = reader.read(null, 200, 200);
    expect(resized.alpha).not.toBe(first);
    expect(resized.alpha).toHaveLength(50 * 50);
  });
});
