// The stage's view: logical screen, view and device-to-screen matrices, and what a press, a
// move and a release mean (look at the pointer, tap).
import { Matrix44 } from '../character-kit/matrix44';
import { ViewMatrix } from '../character-kit/view-matrix';
import { LAppLive2DManager } from './LAppLive2DManager';
import { StageConfig } from './StageConfig';

export class LAppStageView {
  private readonly _deviceToScreen = new Matrix44();
  private readonly _viewMatrix = new ViewMatrix();
  private _lastX = 0;
  private _lastY = 0;
  private _pressTime = 0;

  constructor(private readonly canvas: HTMLCanvasElement) {}

  initialize(): void {
    const { width, height } = this.canvas;
    const ratio = width / height;
    const left = -ratio;
    const right = ratio;
    const bottom = StageConfig.viewLogicalBottom;
    const top = StageConfig.viewLogicalTop;
    this._viewMatrix.setScreenRect(left, right, bottom, top);
    this._viewMatrix.loadIdentity();
    this._viewMatrix.scale(StageConfig.viewScale, StageConfig.viewScale);
    this._deviceToScreen.loadIdentity();
    const s = width > height ? (right - left) / width : (top - bottom) / height;
    this._deviceToScreen.scaleRelative(s, -s);
    this._deviceToScreen.translateRelative(-width / 2 * s, height / 2 * s);
  }

  render(gl: WebGL2RenderingContext, program: WebGLProgram | null): void {
    gl.useProgram(program);
    gl.flush();
    const manager = LAppLive2DManager.getInstance();
    manager.setViewMatrix(this._viewMatrix);
    manager.draw();
  }

  onTouchesBegan(x: number, y: number): void {
    this._lastX = x;
    this._lastY = y;
    this._pressTime = Date.now();
  }

  onTouchesMoved(x: number, y: number): void {
    const viewX = this.transformViewX(this._lastX);
    const viewY = this.transformViewY(this._lastY);
    this._lastX = x;
    this._lastY = y;
    LAppLive2DManager.getInstance().onDrag(viewX, viewY);
  }

  onTouchesEnded(): void {
    const manager = LAppLive2DManager.getInstance();
    manager.onDrag(0, 0);
    if (Date.now() - this._pressTime > StageConfig.tapMaxMilliseconds) return;
    manager.onTap(this._deviceToScreen.transformX(this._lastX), this._deviceToScreen.transformY(this._lastY));
  }

  // Turns the character toward a point of the canvas (device pixels), however far outside it lies.
  lookAt(x: number, y: number): void {
    const clamp = (value: number): number => Math.max(-1, Math.min(1, value));
    LAppLive2DManager.getInstance().onDrag(clamp(this.transformViewX(x)), clamp(this.transformViewY(y)));
  }

  lookAhead(): void {
    LAppLive2DManager.getInstance().onDrag(0, 0);
  }

  transformViewX(deviceX: number): number {
    return this._viewMatrix.invertTransformX(this._deviceToScreen.transformX(deviceX));
  }

  transformViewY(deviceY: number): number {
    return this._viewMatrix.invertTransformY(this._deviceToScreen.transformY(deviceY));
  }
}
