// The one GL context of the stage and what models draw into, set up by LAppDelegate.
import type { LAppTextureCache } from './LAppTextureCache';

export interface StageContext {
  gl: WebGL2RenderingContext;
  canvas: HTMLCanvasElement;
  frameBuffer: WebGLFramebuffer | null;
  textureCache: LAppTextureCache;
}

let current: StageContext | null = null;

export const GlContextHolder = {
  set(context: StageContext | null): void {
    current = context;
  },
  get(): StageContext | null {
    return current;
  },
};
