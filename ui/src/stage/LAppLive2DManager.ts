// The models on the stage (one at a time in practice): switching, taps, drags, dozing, and one
// frame of update and drawing.
import { Matrix44 } from '../character-kit/matrix44';
import { GlContextHolder } from './glContext';
import { LAppModel, STILL, type FrameChange } from './LAppModel';
import { LoadStep } from './LoadStep';
import { StageConfig } from './StageConfig';
import { StageEventEmitter } from './StageEventEmitter';

export type ManagerEvents = {
  modelStateChange: (model: LAppModel, state: LoadStep, previous: LoadStep) => void;
};

let instance: LAppLive2DManager | null = null;

export class LAppLive2DManager {
  readonly _events = new StageEventEmitter<ManagerEvents>();
  _enabledDrag = true;
  private _models: LAppModel[] = [];
  private readonly _viewMatrix = new Matrix44();

  static getInstance(): LAppLive2DManager {
    return (instance ??= new LAppLive2DManager());
  }

  static releaseInstance(): void {
    instance?.releaseAllModel();
    instance = null;
  }

  getModel(index: number): LAppModel | undefined {
    return this._models[index];
  }

  releaseAllModel(): void {
    for (const model of this._models) {
      model._events.removeAll('stateChange');
      model.release();
    }
    this._models = [];
  }

  // Resolves with the model once it is ready to draw, or with null if its loading stopped
  // short (a missing file, a broken rig): the caller must never wait for a model that will not come.
  changeModel(dir: string, fileName: string): Promise<LAppModel | null> {
    const folder = dir.endsWith('/') ? dir : `${dir}/`;
    this.releaseAllModel();
    const model = new LAppModel();
    this._models.push(model);
    model._events.subscribe('stateChange', (state, previous) => this._events.emit('modelStateChange', model, state, previous));
    return model.loadAssets(folder, fileName).then(
      () => (model.state === LoadStep.CompleteSetup ? model : null),
      (error: unknown) => {
        console.error(`Failed to load model ${folder}${fileName}:`, error);
        return null;
      },
    );
  }

  setViewMatrix(matrix: Matrix44): void {
    this._viewMatrix.setMatrix(matrix.getArray());
  }

  onDrag(x: number, y: number): void {
    if (!this._enabledDrag) return;
    for (const model of this._models) model.setDragging(x, y);
  }

  onTap(x: number, y: number): void {
    console.log(`[APP]tap point: {x: ${x.toFixed(2)} y: ${y.toFixed(2)}}`);
    for (const model of this._models) {
      if (model.hitTest(StageConfig.hitAreaNameHead, x, y)) {
        console.log(`[APP]hit area: [${StageConfig.hitAreaNameHead}]`);
        model.setRandomExpression();
      } else if (model.hitTest(StageConfig.hitAreaNameBody, x, y)) {
        console.log(`[APP]hit area: [${StageConfig.hitAreaNameBody}]`);
        model.startRandomMotion(StageConfig.motionGroupTapBody, StageConfig.priorityNormal, () => console.log('Motion Finished:'));
      }
    }
  }

  // Moves every model by the time since the last update; what moved, for the frame pacing.
  update(deltaSeconds: number): FrameChange {
    const change = { ...STILL };
    for (const model of this._models) {
      const moved = model.update(deltaSeconds);
      change.animating ||= moved.animating;
      change.visible ||= moved.visible;
      change.changePerSecond = Math.max(change.changePerSecond, moved.changePerSecond);
      change.pixelsPerSecond = Math.max(change.pixelsPerSecond, moved.pixelsPerSecond);
      if (moved.blinkInSeconds !== null) change.blinkInSeconds = Math.min(change.blinkInSeconds ?? Infinity, moved.blinkInSeconds);
    }
    return change;
  }

  setDozing(dozing: boolean): void {
    for (const model of this._models) model.setDozing(dozing);
  }

  draw(): void {
    const context = GlContextHolder.get();
    if (!context) return;
    const { width, height } = context.canvas;
    for (const model of this._models) {
      const projection = new Matrix44();
      const modelCanvasWidth = model.getModel() ? model.getModel()!.canvasWidth / model.getModel()!.pixelsPerUnit : 0;
      if (model.state === LoadStep.CompleteSetup && modelCanvasWidth > 1 && width < height) {
        model.getModelMatrix()!.setWidth(2);
        projection.scale(1, width / height);
      } else {
        projection.scale(height / width, 1);
      }
      projection.multiplyByMatrix(this._viewMatrix);
      model.draw(projection);
    }
  }
}
