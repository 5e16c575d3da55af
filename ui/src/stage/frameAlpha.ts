// Reads the alpha of a drawn frame back from WebGL for the click-through region, at a quarter of
// its size each way: the frame is halved twice by GL (a linear blit to half the size gives each
// pixel the mean of four), so that the copy back to the page and the loop over it shrink
// sixteenfold. Without a GPU, reading the whole frame a few times a second cost about as much as
// drawing it.

// The alpha of a drawn frame: one byte per mask pixel, rows from the bottom up as WebGL reads them;
// a mask pixel is the mean of `scale` × `scale` drawn pixels.
export interface AlphaMask {
  alpha: Uint8Array;
  width: number;
  height: number;
  scale: number;
}

interface Target {
  framebuffer: WebGLFramebuffer;
  renderbuffer: WebGLRenderbuffer;
  width: number;
  height: number;
}

const HALVINGS = 2;

// Keeps its buffers between reads: new ones a few times a second were garbage that outlived the
// young-generation collections and piled up in the web process until a full one. Each read
// overwrites the mask it returned before; only the latest frame's is ever looked at.
export class FrameAlphaReader {
  private targets: Target[] = [];
  private pixels = new Uint8Array(0);
  private alpha = new Uint8Array(0);

  constructor(private readonly gl: WebGL2RenderingContext) {}

  // The alpha of what `source` (null: the canvas) holds at `width` × `height`; `source` is bound
  // again afterwards.
  read(source: WebGLFramebuffer | null, width: number, height: number): AlphaMask {
    const gl = this.gl;
    const targets = this.targetsFor(width, height);
    gl.disable(gl.SCISSOR_TEST);
    let from: { framebuffer: WebGLFramebuffer | null; width: number; height: number } = { framebuffer: source, width, height };
    for (const target of targets) {
      gl.bindFramebuffer(gl.READ_FRAMEBUFFER, from.framebuffer);
      gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, target.framebuffer);
      gl.blitFramebuffer(0, 0, from.width, from.height, 0, 0, target.width, target.height, gl.COLOR_BUFFER_BIT, gl.LINEAR);
      from = target;
    }
    const smallest = targets[targets.length - 1]!;
    const count = smallest.width * smallest.height;
    if (this.alpha.length !== count) {
      this.pixels = new Uint8Array(count * 4);
      this.alpha = new Uint8Array(count);
    }
    const { pixels, alpha } = this;
    gl.bindFramebuffer(gl.FRAMEBUFFER, smallest.framebuffer);
    gl.readPixels(0, 0, smallest.width, smallest.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.bindFramebuffer(gl.FRAMEBUFFER, source);
    for (let i = 0; i < count; i++) alpha[i] = pixels[i * 4 + 3]!;
    return { alpha, width: smallest.width, height: smallest.height, scale: 2 ** HALVINGS };
  }

  release(): void {
    for (const target of this.targets) this.deleteTarget(target);
    this.targets = [];
  }

  private targetsFor(width: number, height: number): Target[] {
    const first = this.targets[0];
    if (first && first.width === Math.ceil(width / 2) && first.height === Math.ceil(height / 2)) return this.targets;
    this.release();
    const gl = this.gl;
    for (let i = 0; i < HALVINGS; i++) {
      width = Math.ceil(width / 2);
      height = Math.ceil(height / 2);
      const renderbuffer = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, renderbuffer);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, width, height);
      const framebuffer = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, renderbuffer);
      this.targets.push({ framebuffer, renderbuffer, width, height });
    }
    return this.targets;
  }

  private deleteTarget(target: Target): void {
    this.gl.deleteFramebuffer(target.framebuffer);
    this.gl.deleteRenderbuffer(target.renderbuffer);
  }
}
