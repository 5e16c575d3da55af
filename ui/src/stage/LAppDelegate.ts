// The stage's driver: GL state, the frame loop, pointer input and the texture cache.
import { createProgram } from '../character-kit/renderer/gl-program';
import { CharacterKit } from '../character-kit/framework';
import { FrameAlphaReader, type AlphaMask } from './frameAlpha';
import { DEFAULT_SLEEP_DELAY_SECONDS } from './framePacing';
import { startFrameLoop, type FrameLoop } from './frameLoop';
import { GlContextHolder } from './glContext';
import { LAppLive2DManager } from './LAppLive2DManager';
import { LAppStageView } from './LAppStageView';
import { LAppTextureCache } from './LAppTextureCache';
import { StageConfig } from './StageConfig';

const QUAD_VERTEX = `#version 300 es
in vec2 a_position;
in vec2 a_uv;
out vec2 v_uv;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); v_uv = a_uv; }`;

const QUAD_FRAGMENT = `#version 300 es
precision mediump float;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 color;
void main() { color = texture(u_texture, v_uv); }`;

export interface FrameAlpha {
  mask: AlphaMask;
  box: DOMRect;
}

// Reading the picture back costs a copy of it: at most this often, and only of frames the loop
// draws anyway.
const ALPHA_READ_MS = 250;

let instance: LAppDelegate | null = null;

export class LAppDelegate {
  private canvas: HTMLCanvasElement | null = null;
  private gl: WebGL2RenderingContext | null = null;
  private view: LAppStageView | null = null;
  private textureCache: LAppTextureCache | null = null;
  private program: WebGLProgram | null = null;
  private captured = false;
  private asleep = false;
  private frameBuffer: WebGLFramebuffer | null = null;
  private alphaWaiters: ((frame: FrameAlpha | null) => void)[] = [];
  private latestAlpha: FrameAlpha | null = null;
  private alphaReadAt = -Infinity;
  private alphaReader: FrameAlphaReader | null = null;
  private loop: FrameLoop | null = null;
  private sleepDelayMs: number | null = DEFAULT_SLEEP_DELAY_SECONDS * 1000;
  private readonly asleepListeners = new Set<(asleep: boolean) => void>();
  private readonly removers: (() => void)[] = [];

  static getInstance(): LAppDelegate {
    return (instance ??= new LAppDelegate());
  }

  static releaseInstance(): void {
    instance?.release();
    instance = null;
  }

  initialize(canvas: HTMLCanvasElement, gl: WebGL2RenderingContext): boolean {
    this.canvas = canvas;
    this.gl = gl;
    this.resizeCanvas();
    const frameBuffer = gl.getParameter(gl.FRAMEBUFFER_BINDING) as WebGLFramebuffer | null;
    this.frameBuffer = frameBuffer;
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    this.textureCache = new LAppTextureCache(gl);
    this.alphaReader = new FrameAlphaReader(gl);
    GlContextHolder.set({ gl, canvas, frameBuffer, textureCache: this.textureCache });
    this.addPointerListeners(canvas);
    this.view = new LAppStageView(canvas);
    this.view.initialize();
    CharacterKit.startUp({ logFunction: (message) => console.log(message), loggingLevel: StageConfig.frameworkLogLevel });
    CharacterKit.initialize();
    LAppLive2DManager.getInstance();
    const program = createProgram(gl, QUAD_VERTEX, QUAD_FRAGMENT);
    if (!program.ok) {
      console.error(`stage view: ${program.error}`);
      return false;
    }
    this.program = program.program;
    return true;
  }

  // Runs the frame loop, paced by what the character does; a hidden page draws nothing.
  run(): void {
    const manager = LAppLive2DManager.getInstance();
    this.loop = startFrameLoop(
      {
        update: (deltaSeconds) => manager.update(deltaSeconds),
        draw: () => this.drawFrame(),
        setAsleep: (asleep) => {
          this.asleep = asleep;
          manager.setDozing(asleep);
          for (const listener of this.asleepListeners) listener(asleep);
        },
      },
      this.sleepDelayMs,
    );
  }

  // A chat, speech or an incoming event: the character wakes (or stays awake).
  wake(): void {
    this.loop?.wake();
  }

  // Turns the character toward a point given relative to the window (CSS pixels, outside it too),
  // or ahead (null). A press in the window leads, and a dozing character looks nowhere.
  lookAt(point: { x: number; y: number } | null): void {
    if (!this.view || !this.canvas || this.captured || this.asleep) return;
    if (!point) return this.view.lookAhead();
    const rect = this.canvas.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    this.view.lookAt((point.x - rect.left) * ratio, (point.y - rect.top) * ratio);
  }

  // null: never dozes.
  setSleepDelay(ms: number | null): void {
    this.sleepDelayMs = ms;
    this.loop?.setSleepDelay(ms);
  }

  // Calls `listener` whenever the character dozes off (true) or wakes (false).
  onAsleep(listener: (asleep: boolean) => void): () => void {
    this.asleepListeners.add(listener);
    return () => this.asleepListeners.delete(listener);
  }

  // The alpha of the latest drawn frame, with the canvas's place on the page; null once the stage
  // is gone. Asking keeps it read from the frames the loop draws (a drawn frame is cleared once
  // shown), so asking never makes the stage draw more, except for the first picture.
  latestFrameAlpha(): Promise<FrameAlpha | null> {
    if (!this.gl) return Promise.resolve(null);
    if (this.latestAlpha) return Promise.resolve(this.latestAlpha);
    const next = new Promise<FrameAlpha | null>((resolve) => this.alphaWaiters.push(resolve));
    this.loop?.redraw();
    return next;
  }

  onResize(): void {
    this.resizeCanvas();
    this.view?.initialize();
    this.latestAlpha = null;
    this.loop?.redraw();
  }

  release(): void {
    for (const waiter of this.alphaWaiters.splice(0)) waiter(null);
    this.loop?.dispose();
    this.loop = null;
    this.asleepListeners.clear();
    for (const remove of this.removers.splice(0)) remove();
    this.textureCache?.release();
    this.alphaReader?.release();
    this.alphaReader = null;
    if (this.gl && this.program) this.gl.deleteProgram(this.program);
    this.program = null;
    LAppLive2DManager.releaseInstance();
    CharacterKit.dispose();
    GlContextHolder.set(null);
    this.view = null;
    this.gl = null;
  }

  getView(): LAppStageView | null {
    return this.view;
  }

  getTextureManager(): LAppTextureCache | null {
    return this.textureCache;
  }

  private drawFrame(): void {
    const gl = this.gl!;
    gl.clearColor(0, 0, 0, 0);
    gl.enable(gl.DEPTH_TEST);
    gl.depthFunc(gl.LEQUAL);
    gl.clearDepth(1);
    gl.clear(gl.COLOR_BUFFER_BIT | gl.DEPTH_BUFFER_BIT);
    gl.enable(gl.BLEND);
    gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA);
    this.view?.render(gl, this.program);
    const wanted = this.latestAlpha !== null && performance.now() - this.alphaReadAt >= ALPHA_READ_MS;
    if (this.alphaWaiters.length > 0 || wanted) this.readAlpha(gl);
  }

  private readAlpha(gl: WebGL2RenderingContext): void {
    const mask = this.alphaReader!.read(this.frameBuffer, gl.canvas.width, gl.canvas.height);
    this.latestAlpha = { mask, box: (gl.canvas as HTMLCanvasElement).getBoundingClientRect() };
    this.alphaReadAt = performance.now();
    for (const waiter of this.alphaWaiters.splice(0)) waiter(this.latestAlpha);
  }

  private resizeCanvas(): void {
    const canvas = this.canvas!;
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    canvas.height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    this.gl?.viewport(0, 0, canvas.width, canvas.height);
  }

  private addPointerListeners(canvas: HTMLCanvasElement): void {
    const listen = <K extends keyof HTMLElementEventMap>(type: K, handler: (event: HTMLElementEventMap[K]) => void): void => {
      canvas.addEventListener(type, handler, { passive: true });
      this.removers.push(() => canvas.removeEventListener(type, handler));
    };
    const position = (clientX: number, clientY: number): [number, number] => {
      const rect = canvas.getBoundingClientRect();
      const ratio = window.devicePixelRatio || 1;
      return [(clientX - rect.left) * ratio, (clientY - rect.top) * ratio];
    };
    const withView = (act: (view: LAppStageView) => void): void => {
      if (this.view) act(this.view);
      else console.log('view notfound');
    };
    // A pointer anywhere in the window wakes the character, over the bubble or the menu too.
    const wake = (): void => this.wake();
    for (const type of ['pointermove', 'pointerdown'] as const) {
      window.addEventListener(type, wake, { passive: true });
      this.removers.push(() => window.removeEventListener(type, wake));
    }
    if ('ontouchend' in canvas) {
      listen('touchstart', (e) => {
        const t = e.changedTouches[0];
        if (!t) return;
        this.captured = true;
        withView((view) => view.onTouchesBegan(...position(t.clientX, t.clientY)));
      });
      listen('touchmove', (e) => {
        const t = e.changedTouches[0];
        if (!t || !this.captured) return;
        withView((view) => view.onTouchesMoved(...position(t.clientX, t.clientY)));
      });
      const end = (e: TouchEvent): void => {
        this.captured = false;
        const t = e.changedTouches[0];
        if (t) withView((view) => view.onTouchesEnded());
      };
      listen('touchend', end);
      listen('touchcancel', end);
      return;
    }
    listen('mousedown', (e) => {
      if (e.button !== 0) return;
      this.captured = true;
      withView((view) => view.onTouchesBegan(...position(e.clientX, e.clientY)));
    });
    listen('mousemove', (e) => {
      if (!this.captured) return;
      withView((view) => view.onTouchesMoved(...position(e.clientX, e.clientY)));
    });
    listen('mouseup', (e) => {
      if (e.button !== 0) return;
      this.captured = false;
      withView((view) => view.onTouchesEnded());
    });
  }
}
