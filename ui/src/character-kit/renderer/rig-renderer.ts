// Draws a rig model with WebGL 2: drawables back to front, premultiplied alpha, each with its
// texture and opacity, clipped drawables through a mask texture drawn from their masks.
import type { RigModel } from '../../character-core';
import { createProgram } from './gl-program';
import { RIG_CLIPPED_FRAGMENT_SHADER, RIG_FRAGMENT_SHADER, RIG_VERTEX_SHADER } from './rig-shaders';
import { baseLevel, texelsPerUnit, type TextureSize } from './texture-level';

interface DrawableBuffers {
  vao: WebGLVertexArrayObject;
  positions: WebGLBuffer;
  uvs: WebGLBuffer;
  indices: WebGLBuffer;
  indexCount: number;
}

interface RigProgram {
  program: WebGLProgram;
  uniforms: Record<'matrix' | 'texture' | 'mask' | 'opacity' | 'viewport', WebGLUniformLocation | null>;
}

interface BoundTexture {
  texture: WebGLTexture;
  size: TextureSize;
  // Texels per model unit, worked out at the first draw; null: the drawables do not tell.
  density?: number | null;
  level?: number;
}

// The vertex shader's attribute locations, shared by both programs and every drawable's arrays.
const POSITION_LOCATION = 0;
const UV_LOCATION = 1;

interface MaskTarget {
  framebuffer: WebGLFramebuffer;
  texture: WebGLTexture;
  width: number;
  height: number;
}

export type RendererResult = { ok: true; renderer: RigRenderer } | { ok: false; error: string };

export class RigRenderer {
  private readonly textures = new Map<number, BoundTexture>();
  private readonly buffers: DrawableBuffers[];
  private readonly programs: readonly RigProgram[];
  private inUse: RigProgram | null = null;
  private mask: MaskTarget | null = null;
  // The masks the mask texture holds in this frame, if any.
  private maskedBy: number[] | null = null;
  private readonly mvp = new Float32Array(16);
  private framebuffer: WebGLFramebuffer | null = null;
  private viewport: [number, number, number, number] = [0, 0, 1, 1];
  private premultipliedAlpha = true;

  private constructor(
    private readonly gl: WebGL2RenderingContext,
    private readonly model: RigModel,
    // Unclipped drawables and masks; clipped drawables.
    private readonly plain: RigProgram,
    private readonly clipped: RigProgram,
  ) {
    this.buffers = model.drawableIds.map((_, i) => this.createBuffers(i));
    this.programs = [plain, clipped];
  }

  static create(gl: WebGL2RenderingContext, model: RigModel): RendererResult {
    const plain = createProgram(gl, RIG_VERTEX_SHADER, RIG_FRAGMENT_SHADER);
    if (!plain.ok) return { ok: false, error: `model renderer: ${plain.error}` };
    const clipped = createProgram(gl, RIG_VERTEX_SHADER, RIG_CLIPPED_FRAGMENT_SHADER);
    if (!clipped.ok) {
      gl.deleteProgram(plain.program);
      return { ok: false, error: `model renderer, clipped drawables: ${clipped.error}` };
    }
    const withUniforms = (program: WebGLProgram): RigProgram => {
      const location = (name: string): WebGLUniformLocation | null => gl.getUniformLocation(program, name);
      return {
        program,
        uniforms: { matrix: location('u_matrix'), texture: location('u_texture'), mask: location('u_mask'), opacity: location('u_opacity'), viewport: location('u_viewport') },
      };
    };
    return { ok: true, renderer: new RigRenderer(gl, model, withUniforms(plain.program), withUniforms(clipped.program)) };
  }

  // `texture` has its mipmaps; the renderer samples the level nearest the drawn size.
  bindTexture(index: number, texture: WebGLTexture, size: TextureSize): void {
    this.textures.set(index, { texture, size });
  }

  setIsPremultipliedAlpha(premultiplied: boolean): void {
    this.premultipliedAlpha = premultiplied;
  }

  setMvpMatrix(values: Float32Array): void {
    this.mvp.set(values);
  }

  // Where drawing goes: the framebuffer the stage draws into and its viewport.
  setRenderState(framebuffer: WebGLFramebuffer | null, viewport: [number, number, number, number]): void {
    this.framebuffer = framebuffer;
    this.viewport = viewport;
  }

  drawModel(modelOpacity: number): void {
    const gl = this.gl;
    const model = this.model;
    gl.disable(gl.DEPTH_TEST);
    gl.disable(gl.CULL_FACE);
    gl.enable(gl.BLEND);
    gl.blendFunc(this.premultipliedAlpha ? gl.ONE : gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    for (const { program, uniforms } of this.programs) {
      gl.useProgram(program);
      gl.uniformMatrix4fv(uniforms.matrix, false, this.mvp);
      gl.uniform1i(uniforms.texture, 0);
      gl.uniform1i(uniforms.mask, 1);
      gl.uniform2f(uniforms.viewport, this.viewport[2], this.viewport[3]);
    }
    this.inUse = this.clipped;
    this.sampleLevelsForDrawnSize();
    this.maskedBy = null;
    const order = model.renderOrder;
    for (let i = 0; i < order.length; i += 1) {
      const index = order[i]!;
      const opacity = model.drawableOpacities[index]! * modelOpacity;
      if (opacity <= 0.001) continue;
      const masks = model.drawableMasks[index]!;
      const clipped = masks.length > 0;
      // Only the masks' screen box matters to a clipped drawable; keeping both passes inside it
      // spares clearing and filling the whole mask texture.
      if (clipped) this.prepareMask(masks);
      gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
      const viewport = this.viewport;
      gl.viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
      if (clipped) gl.enable(gl.SCISSOR_TEST);
      this.use(clipped ? this.clipped : this.plain);
      this.drawDrawable(index, opacity, clipped);
      gl.disable(gl.SCISSOR_TEST);
    }
    gl.bindVertexArray(null);
  }

  release(): void {
    const gl = this.gl;
    for (const b of this.buffers) {
      gl.deleteVertexArray(b.vao);
      gl.deleteBuffer(b.positions);
      gl.deleteBuffer(b.uvs);
      gl.deleteBuffer(b.indices);
    }
    if (this.mask) {
      gl.deleteFramebuffer(this.mask.framebuffer);
      gl.deleteTexture(this.mask.texture);
    }
    gl.deleteProgram(this.plain.program);
    gl.deleteProgram(this.clipped.program);
  }

  private use(program: RigProgram): void {
    if (this.inUse === program) return;
    this.gl.useProgram(program.program);
    this.inUse = program;
  }

  // Each texture is sampled from the highest mipmap level that still has a texel per screen
  // pixel for every drawable using it, set again when the drawn size changes.
  private sampleLevelsForDrawnSize(): void {
    const gl = this.gl;
    const m = this.mvp;
    const pixelsPerUnit = Math.max(Math.hypot(m[0]!, m[1]!) * this.viewport[2], Math.hypot(m[4]!, m[5]!) * this.viewport[3]) / 2;
    this.textures.forEach((bound, index) => {
      if (bound.density === undefined) bound.density = texelsPerUnit(this.model, index, bound.size);
      const level = bound.density === null || pixelsPerUnit <= 0 ? 0 : baseLevel(bound.density / pixelsPerUnit, bound.size);
      if (level === bound.level) return;
      gl.bindTexture(gl.TEXTURE_2D, bound.texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_BASE_LEVEL, level);
      bound.level = level;
    });
  }

  private createBuffers(index: number): DrawableBuffers {
    const gl = this.gl;
    const vao = gl.createVertexArray();
    gl.bindVertexArray(vao);
    const attribute = (location: number, data: Float32Array, usage: number): WebGLBuffer => {
      const buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, data, usage);
      gl.enableVertexAttribArray(location);
      gl.vertexAttribPointer(location, 2, gl.FLOAT, false, 0, 0);
      return buffer;
    };
    const positions = attribute(POSITION_LOCATION, this.model.drawableVertexPositions[index]!, gl.DYNAMIC_DRAW);
    const uvs = attribute(UV_LOCATION, this.model.drawableUvs[index]!, gl.STATIC_DRAW);
    const indices = gl.createBuffer();
    gl.bindBuffer(gl.ELEMENT_ARRAY_BUFFER, indices);
    gl.bufferData(gl.ELEMENT_ARRAY_BUFFER, this.model.drawableIndices[index]!, gl.STATIC_DRAW);
    gl.bindVertexArray(null);
    return { vao, positions, uvs, indices, indexCount: this.model.drawableIndices[index]!.length };
  }

  private drawDrawable(index: number, opacity: number, clipped: boolean): void {
    const gl = this.gl;
    const buffers = this.buffers[index]!;
    gl.bindVertexArray(buffers.vao);
    gl.bindBuffer(gl.ARRAY_BUFFER, buffers.positions);
    gl.bufferSubData(gl.ARRAY_BUFFER, 0, this.model.drawableVertexPositions[index]!);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.textures.get(this.model.drawableTextureIndices[index]!)?.texture ?? null);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, clipped && this.mask ? this.mask.texture : null);
    gl.uniform1f(this.inUse!.uniforms.opacity, opacity);
    gl.drawElements(gl.TRIANGLES, buffers.indexCount, gl.UNSIGNED_SHORT, 0);
  }

  // Draws the masks of a clipped drawable into the mask texture, unless they are already there.
  private prepareMask(masks: number[]): void {
    const gl = this.gl;
    this.scissorTo(masks);
    if (this.maskedBy !== null && sameDrawables(masks, this.maskedBy)) return;
    const target = this.maskTarget();
    gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
    gl.viewport(0, 0, target.width, target.height);
    gl.enable(gl.SCISSOR_TEST);
    gl.clearColor(0, 0, 0, 0);
    gl.clear(gl.COLOR_BUFFER_BIT);
    this.use(this.plain);
    for (const mask of masks) this.drawDrawable(mask, 1, false);
    gl.disable(gl.SCISSOR_TEST);
    this.maskedBy = masks;
  }

  // Sets the scissor box to the pixels the masks' vertices cover (with a pixel to spare).
  private scissorTo(masks: number[]): void {
    const m = this.mvp;
    const width = this.viewport[2];
    const height = this.viewport[3];
    let x0 = Infinity;
    let y0 = Infinity;
    let x1 = -Infinity;
    let y1 = -Infinity;
    for (const mask of masks) {
      const vertices = this.model.drawableVertexPositions[mask]!;
      for (let i = 0; i < vertices.length; i += 2) {
        const x = m[0]! * vertices[i]! + m[4]! * vertices[i + 1]! + m[12]!;
        const y = m[1]! * vertices[i]! + m[5]! * vertices[i + 1]! + m[13]!;
        x0 = Math.min(x0, x);
        x1 = Math.max(x1, x);
        y0 = Math.min(y0, y);
        y1 = Math.max(y1, y);
      }
    }
    const left = Math.max(0, Math.floor(((x0 + 1) / 2) * width) - 1);
    const bottom = Math.max(0, Math.floor(((y0 + 1) / 2) * height) - 1);
    const right = Math.min(width, Math.ceil(((x1 + 1) / 2) * width) + 1);
    const top = Math.min(height, Math.ceil(((y1 + 1) / 2) * height) + 1);
    this.gl.scissor(left, bottom, Math.max(0, right - left), Math.max(0, top - bottom));
  }

  private maskTarget(): MaskTarget {
    const gl = this.gl;
    const width = this.viewport[2];
    const height = this.viewport[3];
    if (this.mask && this.mask.width === width && this.mask.height === height) return this.mask;
    if (this.mask) {
      gl.deleteFramebuffer(this.mask.framebuffer);
      gl.deleteTexture(this.mask.texture);
    }
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    const framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    this.mask = { framebuffer, texture, width, height };
    return this.mask;
  }
}

function sameDrawables(a: readonly number[], b: readonly number[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) if (a[i] !== b[i]) return false;
  return true;
}
