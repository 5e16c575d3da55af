// What every model of the stage has: the live rig with its parameters, the motion and
// expression managers, the optional effects, the target point, the model matrix and the
// renderer. The application's model class builds on it and decides the order of a frame.
import type { RigModel } from '../character-core';
import type { Breath } from './breath';
import { characterCore } from './core-global';
import { ExpressionManager } from './expression';
import { kitLog, LogLevel } from './framework';
import type { EyeBlink } from './eye-blink';
import { ModelMatrix } from './model-matrix';
import { ModelParameters } from './model-parameters';
import { MotionManager } from './motion-manager';
import type { Physics } from './physics';
import type { Pose } from './pose';
import { RigRenderer } from './renderer/rig-renderer';
import { TargetPoint } from './target-point';
import type { UserDataEntry } from './user-data';

export class CharacterUserModel {
  protected _model: RigModel | null = null;
  protected _parameters: ModelParameters | null = null;
  protected _modelMatrix: ModelMatrix | null = null;
  protected _motionManager = new MotionManager();
  protected _expressionManager = new ExpressionManager();
  protected _eyeBlink: EyeBlink | null = null;
  protected _breath: Breath | null = null;
  protected _physics: Physics | null = null;
  protected _pose: Pose | null = null;
  protected _userData: UserDataEntry[] = [];
  protected _dragManager = new TargetPoint();
  protected _dragX = 0;
  protected _dragY = 0;
  protected _initialized = false;
  protected _renderer: RigRenderer | null = null;

  // Reads the rig file; the error names what is wrong with it.
  loadModel(text: string): string | null {
    const parsed = characterCore().parseRig(text);
    if (!parsed.ok) {
      kitLog(LogLevel.Error, parsed.error);
      return parsed.error;
    }
    const model = new (characterCore().RigModel)(parsed.rig);
    kitLog(LogLevel.Info, `rig: ${model.parameterIds.length} parameters, ${model.partIds.length} parts, ${model.drawableIds.length} drawables`);
    this._model = model;
    this._parameters = new ModelParameters(model);
    this._modelMatrix = new ModelMatrix(model.canvasWidth / model.pixelsPerUnit, model.canvasHeight / model.pixelsPerUnit);
    return null;
  }

  getModel(): RigModel | null {
    return this._model;
  }

  getParameters(): ModelParameters | null {
    return this._parameters;
  }

  getModelMatrix(): ModelMatrix | null {
    return this._modelMatrix;
  }

  getOpacity(): number {
    return this._parameters?.modelOpacity ?? 1;
  }

  setInitialized(value: boolean): void {
    this._initialized = value;
  }

  isInitialized(): boolean {
    return this._initialized;
  }

  setDragging(x: number, y: number): void {
    this._dragManager.set(x, y);
  }

  createRenderer(gl: WebGL2RenderingContext): string | null {
    if (!this._model) return 'no model to render';
    const created = RigRenderer.create(gl, this._model);
    if (!created.ok) {
      kitLog(LogLevel.Error, created.error);
      return created.error;
    }
    this._renderer = created.renderer;
    return null;
  }

  getRenderer(): RigRenderer | null {
    return this._renderer;
  }

  // Whether a point in model space lies within the box around the drawable's vertices.
  isHit(drawableId: string, x: number, y: number): boolean {
    const model = this._model;
    const matrix = this._modelMatrix;
    if (!model || !matrix) return false;
    const index = model.getDrawableIndex(drawableId);
    if (index < 0) return false;
    const vertices = model.drawableVertexPositions[index]!;
    let left = Infinity;
    let right = -Infinity;
    let top = -Infinity;
    let bottom = Infinity;
    for (let i = 0; i < vertices.length; i += 2) {
      left = Math.min(left, vertices[i]!);
      right = Math.max(right, vertices[i]!);
      bottom = Math.min(bottom, vertices[i + 1]!);
      top = Math.max(top, vertices[i + 1]!);
    }
    const tx = matrix.invertTransformX(x);
    const ty = matrix.invertTransformY(y);
    return left <= tx && tx <= right && bottom <= ty && ty <= top;
  }

  release(): void {
    this._renderer?.release();
    this._renderer = null;
    this._model = null;
  }
}
