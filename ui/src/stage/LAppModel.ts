// One character on the stage: loads its files step by step, moves it every frame, draws it,
// and starts motions and expressions.
import { Breath } from '../character-kit/breath';
import { parseExpression, type Expression } from '../character-kit/expression';
import { EyeBlink } from '../character-kit/eye-blink';
import { easeSine } from '../character-kit/fade';
import { parseModelSetting, type ModelSetting } from '../character-kit/model-setting';
import { Motion } from '../character-kit/motion';
import { INVALID_MOTION_HANDLE, type MotionHandle } from '../character-kit/motion-manager';
import { Physics } from '../character-kit/physics';
import { Pose } from '../character-kit/pose';
import { parseUserData } from '../character-kit/user-data';
import { CharacterUserModel } from '../character-kit/user-model';
import { Matrix44 } from '../character-kit/matrix44';
import { GlContextHolder, type StageContext } from './glContext';
import { LAppWavLevelMeter } from './LAppWavLevelMeter';
import { FRAME_INTERVAL_MS, VISIBLE_PIXELS } from './framePacing';
import { decodeText, loadFile } from './loadFile';
import { PictureTracker, type PictureChange } from './pictureChange';
import { LoadStep } from './LoadStep';
import { StageConfig } from './StageConfig';
import { StageEventEmitter } from './StageEventEmitter';

const NEUTRAL_MOOD = 'neutral';
// Expression names of older models for the moods the companion service names.
const MOOD_FALLBACKS: Record<string, string[]> = {
  happy: ['Smile'],
  surprised: ['Surprised'],
  shy: ['Shy'],
  angry: ['Pout'],
  sad: ['Pout'],
};

export type ModelEvents = {
  stateChange: (state: LoadStep, previous: LoadStep) => void;
};

type FinishedHandler = (motion: Motion) => void;

// What one update did, for the frame pacing.
export interface FrameChange extends PictureChange {
  // Something the character does on purpose moves: a motion above idle, an expression fade, the
  // head following the pointer, speech, dozing off or waking.
  animating: boolean;
  // Seconds until the next blink begins (0 while one is under way); null: no blink due.
  blinkInSeconds: number | null;
}

export const STILL: FrameChange = { animating: false, blinkInSeconds: null, changePerSecond: 0, visible: false, pixelsPerSecond: 0 };

// Dozing: eyes close over DOZE_OFF_SECONDS (under the model's `sleepy` face when it has one, whose
// eyes are only heavy), the head sinks and stops swaying, so that ears, hair and tail settle, and
// the breath slows; waking reverses it quicker, a short waking motion.
const SLEEPY_EXPRESSION = 'sleepy';

// How far ahead a playing motion's blink is looked for: a little more than the idle frame interval,
// so that the frame before the blink is asked for in time.
const BLINK_LOOKAHEAD_SECONDS = (FRAME_INTERVAL_MS.idle * 1.5) / 1000;
const DOZE_OFF_SECONDS = 1.5;
const WAKE_SECONDS = 0.6;
const DOZE_HEAD_DROP = 12;
const DOZE_BREATH_SLOWING = 0.5;

// The head and body sway with the breath while awake.
const SWAY_TABLE = [
  { parameterId: 'ParamAngleX', offset: 0, peak: 15, cycle: 6.5345, weight: 0.5 },
  { parameterId: 'ParamAngleY', offset: 0, peak: 8, cycle: 3.5345, weight: 0.5 },
  { parameterId: 'ParamAngleZ', offset: 0, peak: 10, cycle: 5.5345, weight: 0.5 },
  { parameterId: 'ParamBodyAngleX', offset: 0, peak: 4, cycle: 15.5345, weight: 0.5 },
];
const BREATH_TABLE = [{ parameterId: 'ParamBreath', offset: 0.5, peak: 0.5, cycle: 3.2345, weight: 1 }];

export class LAppModel extends CharacterUserModel {
  readonly _events = new StageEventEmitter<ModelEvents>();
  _lipSyncWeight: number = StageConfig.lipSyncWeight;
  _enabledVoicePlay = false;
  _enabledRandomIdleMotion = true;
  _nextRandomIdleMotionTime = 0;
  _randomIdleMotionInterval = 0;

  private _state = LoadStep.LoadAssets;
  private _modelSetting: ModelSetting | null = null;
  private _modelHomeDir = '';
  private _userTimeSeconds = 0;
  private _eyeBlinkIds: string[] = [];
  private _lipSyncIds: string[] = [];
  private _speechLevel = 0;
  // When (in the model's own time) a passing expression gives way to the neutral face.
  private _neutralAt = Infinity;
  private readonly _motions = new Map<string, Motion>();
  private readonly _expressions = new Map<string, Expression>();
  private _motionCount = 0;
  private _allMotionCount = 0;
  private readonly _wavLevelMeter: LAppWavLevelMeter;
  private _released = false;
  private _picture: PictureTracker | null = null;
  private _sway: Breath | null = null;
  private _doze = 0; // 0 awake … 1 dozing
  private _dozeTarget = 0;
  private _speaking = false;

  constructor(
    private readonly context: () => StageContext | null = GlContextHolder.get,
    wavLevelMeter?: LAppWavLevelMeter,
  ) {
    super();
    this._wavLevelMeter = wavLevelMeter ?? new LAppWavLevelMeter();
  }

  get state(): LoadStep {
    return this._state;
  }

  private set state(next: LoadStep) {
    const previous = this._state;
    this._state = next;
    this._events.emit('stateChange', next, previous);
  }

  async loadAssets(dir: string, fileName: string): Promise<void> {
    this._modelHomeDir = dir;
    const buffer = await loadFile(`${dir}${fileName}`);
    if (!buffer) return;
    const setting = parseModelSetting(decodeText(buffer));
    if (!setting.ok) {
      console.error(`${dir}${fileName}: ${setting.error}`);
      return;
    }
    this._modelSetting = setting.value;
    this.state = LoadStep.LoadModel;
    await this.setupModel(setting.value);
  }

  private async setupModel(setting: ModelSetting): Promise<void> {
    if (!setting.moc) {
      console.log('Model data does not exist.');
      return;
    }
    this.state = LoadStep.WaitLoadModel;
    const moc = await loadFile(this.path(setting.moc));
    if (!moc) return;
    const error = this.loadModel(decodeText(moc));
    if (error) {
      console.error(`${this.path(setting.moc)}: ${error}`);
      return;
    }
    this.state = LoadStep.LoadExpression;
    await this.loadExpressions(setting);
    this.state = LoadStep.LoadPhysics;
    if (setting.physics) {
      this.state = LoadStep.WaitLoadPhysics;
      this._physics = await this.loadParsed(setting.physics, Physics.parse);
    }
    this.state = LoadStep.LoadPose;
    if (setting.pose) {
      this.state = LoadStep.WaitLoadPose;
      this._pose = await this.loadParsed(setting.pose, Pose.parse);
    }
    this.state = LoadStep.SetupEyeBlink;
    if (setting.eyeBlinkParameterIds.length > 0) this._eyeBlink = new EyeBlink(setting.eyeBlinkParameterIds);
    this.state = LoadStep.SetupBreath;
    this._sway = new Breath(SWAY_TABLE);
    this._breath = new Breath(BREATH_TABLE);
    this.state = LoadStep.LoadUserData;
    if (setting.userData) {
      this.state = LoadStep.WaitLoadUserData;
      this._userData = (await this.loadParsed(setting.userData, parseUserData)) ?? [];
    }
    this.state = LoadStep.SetupEyeBlinkIds;
    this._eyeBlinkIds = [...setting.eyeBlinkParameterIds];
    this.state = LoadStep.SetupLipSyncIds;
    this._lipSyncIds = [...setting.lipSyncParameterIds];
    this.state = LoadStep.SetupLayout;
    const matrix = this.getModelMatrix();
    if (!matrix) {
      console.log('Failed to setupLayout().');
      return;
    }
    matrix.setupFromLayout(setting.layout);
    this.state = LoadStep.LoadMotion;
    this.state = LoadStep.WaitLoadMotion;
    this.getParameters()!.saveParameters();
    await this.loadMotions(setting);
  }

  private async loadExpressions(setting: ModelSetting): Promise<void> {
    if (setting.expressions.length === 0) return;
    this.state = LoadStep.WaitLoadExpression;
    await Promise.all(
      setting.expressions.map(async ({ name, file }) => {
        const expression = await this.loadParsed(file, parseExpression);
        if (expression) this._expressions.set(name, expression);
      }),
    );
  }

  private async loadParsed<T>(file: string, parse: (text: string) => { ok: true; value: T } | { ok: false; error: string }): Promise<T | null> {
    const buffer = await loadFile(this.path(file));
    if (!buffer) return null;
    const parsed = parse(decodeText(buffer));
    if (parsed.ok) return parsed.value;
    console.error(`${this.path(file)}: ${parsed.error}`);
    return null;
  }

  private async loadMotions(setting: ModelSetting): Promise<void> {
    this._allMotionCount = [...setting.motions.values()].reduce((n, group) => n + group.length, 0);
    this._motionCount = 0;
    if (this._allMotionCount === 0) {
      await this.finishMotionLoading();
      return;
    }
    let finished: Promise<void> = Promise.resolve();
    const loads: Promise<void>[] = [];
    for (const [group, entries] of setting.motions) {
      entries.forEach((entry, index) => {
        loads.push(
          this.loadParsed(entry.file, Motion.parse).then((motion) => {
            if (motion) {
              if (entry.fadeInTime >= 0) motion.fadeInTime = entry.fadeInTime;
              if (entry.fadeOutTime >= 0) motion.fadeOutTime = entry.fadeOutTime;
              motion.eyeBlinkParameterIds = this._eyeBlinkIds;
              motion.lipSyncParameterIds = this._lipSyncIds;
              this._motions.set(`${group}_${index}`, motion);
              this._motionCount += 1;
            } else {
              this._allMotionCount -= 1;
            }
            // Checked after every result, failed or not, so one bad motion cannot hold the model back.
            if (this._motionCount >= this._allMotionCount && this._state === LoadStep.WaitLoadMotion) finished = this.finishMotionLoading();
          }),
        );
      });
    }
    await Promise.all(loads);
    await finished;
  }

  private async finishMotionLoading(): Promise<void> {
    // A model replaced while it was still loading takes no GL resources it could never free.
    if (this._released) return;
    this.state = LoadStep.LoadTexture;
    this._motionManager.stopAllMotions();
    this.setInitialized(true);
    const context = this.context();
    if (!context) {
      console.error('No GL context: the model cannot be drawn');
      return;
    }
    const error = this.createRenderer(context.gl);
    if (error) {
      console.error(error);
      return;
    }
    await this.setupTextures(context);
  }

  // Resolves once every texture is bound (state CompleteSetup) or one of them failed.
  private setupTextures(context: StageContext): Promise<void> {
    const setting = this._modelSetting!;
    const renderer = this.getRenderer()!;
    const loads: Promise<boolean>[] = [];
    setting.textures.forEach((file, index) => {
      if (file === '') {
        console.log('getTextureFileName null');
        return;
      }
      loads.push(
        new Promise((resolve) => {
          context.textureCache.createTextureFromPngFile(
            this.path(file),
            true,
            (info) => {
              renderer.bindTexture(index, info.id, info);
              resolve(true);
            },
            () => resolve(false),
          );
        }),
      );
    });
    renderer.setIsPremultipliedAlpha(true);
    this.state = LoadStep.WaitLoadTexture;
    return Promise.all(loads).then((results) => {
      if (results.every(Boolean)) this.state = LoadStep.CompleteSetup;
    });
  }

  // Moves the character by `deltaSeconds` and says how much its picture moved.
  update(deltaSeconds: number): FrameChange {
    if (this._state !== LoadStep.CompleteSetup) return STILL;
    const params = this.getParameters()!;
    this._userTimeSeconds += deltaSeconds;
    if (this._userTimeSeconds >= this._neutralAt) this.showMood(NEUTRAL_MOOD);
    this._dragManager.update(deltaSeconds);
    this._dragX = this._dragManager.getX();
    this._dragY = this._dragManager.getY();
    this.updateDoze(deltaSeconds);
    const dozing = this._doze > 0;

    let motionUpdated = false;
    params.loadParameters();
    if (this._motionManager.isFinished()) {
      if (this._enabledRandomIdleMotion && !dozing && Date.now() >= this._nextRandomIdleMotionTime) {
        this._nextRandomIdleMotionTime = Date.now() + this._randomIdleMotionInterval;
        this.startRandomMotion(StageConfig.motionGroupIdle, StageConfig.priorityIdle);
      }
    } else {
      motionUpdated = this._motionManager.updateMotion(params, deltaSeconds);
    }
    params.saveParameters();

    if (!motionUpdated && !dozing) this._eyeBlink?.updateParameters(params, deltaSeconds);
    this._expressionManager.updateMotion(params, deltaSeconds);

    params.add('ParamAngleX', this._dragX * 30);
    params.add('ParamAngleY', this._dragY * 30);
    params.add('ParamAngleZ', this._dragX * this._dragY * -30);
    params.add('ParamBodyAngleX', this._dragX * 10);
    params.add('ParamEyeBallX', this._dragX);
    params.add('ParamEyeBallY', this._dragY);

    const doze = easeSine(this._doze);
    params.add('ParamAngleY', -DOZE_HEAD_DROP * doze);
    for (const id of this._eyeBlinkIds) params.multiply(id, 1 - doze);
    const breathSeconds = deltaSeconds * (1 - DOZE_BREATH_SLOWING * doze);
    this._sway?.updateParameters(params, breathSeconds, 1 - doze);
    this._breath?.updateParameters(params, breathSeconds);
    this._physics?.evaluate(params, deltaSeconds);

    // Speech from the companion or a motion's sound: the mouth moves, so frames are drawn in full.
    this._speaking = this._wavLevelMeter.update(deltaSeconds) || this._speechLevel > 0;
    const level = Math.max(this._wavLevelMeter.getRms() * this._lipSyncWeight, this._speechLevel);
    for (const id of this._lipSyncIds) params.add(id, level);

    this._pose?.updateParameters(params, deltaSeconds);
    const model = this.getModel()!;
    model.update();
    this._picture ??= new PictureTracker(model);
    const blinkInSeconds = dozing
      ? null
      : motionUpdated
        ? this._motionManager.secondsUntilBlinkMoves(BLINK_LOOKAHEAD_SECONDS)
        : (this._eyeBlink?.secondsUntilBlink() ?? null);
    const visiblePixels = dozing ? VISIBLE_PIXELS.dozing : VISIBLE_PIXELS.awake;
    return { animating: this.isAnimating(), blinkInSeconds, ...this._picture.measure(deltaSeconds, visiblePixels) };
  }

  // Dozes off (true) or wakes (false); the change plays out over the next updates.
  setDozing(dozing: boolean): void {
    const target = dozing ? 1 : 0;
    if (target === this._dozeTarget) return;
    this._dozeTarget = target;
    if (!this._expressions.has(SLEEPY_EXPRESSION)) return;
    if (dozing) this.setExpression(SLEEPY_EXPRESSION);
    else this._expressionManager.stopExpressions();
  }

  private isAnimating(): boolean {
    const motion = !this._motionManager.isFinished() && this._motionManager.getCurrentPriority() > StageConfig.priorityIdle;
    return motion || this._expressionManager.isFading() || this._dragManager.isMoving() || this._speaking || this._doze !== this._dozeTarget;
  }

  private updateDoze(deltaSeconds: number): void {
    const falling = this._dozeTarget > this._doze;
    const step = deltaSeconds / (falling ? DOZE_OFF_SECONDS : WAKE_SECONDS);
    this._doze = falling ? Math.min(this._doze + step, this._dozeTarget) : Math.max(this._doze - step, this._dozeTarget);
  }

  draw(projection: Matrix44): void {
    if (this._state !== LoadStep.CompleteSetup) return;
    const context = this.context();
    const renderer = this.getRenderer();
    const matrix = this.getModelMatrix();
    if (!context || !renderer || !matrix) return;
    const mvp = new Matrix44();
    mvp.setMatrix(projection.getArray());
    mvp.multiplyByMatrix(matrix);
    renderer.setMvpMatrix(mvp.getArray());
    renderer.setRenderState(context.frameBuffer, [0, 0, context.canvas.width, context.canvas.height]);
    renderer.drawModel(this.getOpacity());
    const m = mvp.getArray();
    this._picture?.markDrawn(Math.max(Math.abs(m[0]!) * context.canvas.width, Math.abs(m[5]!) * context.canvas.height) / 2);
  }

  startMotion(group: string, index: number, priority: number, onFinished?: FinishedHandler): MotionHandle {
    if (priority === StageConfig.priorityForce) this._motionManager.setReservePriority(priority);
    else if (!this._motionManager.reserveMotion(priority)) return INVALID_MOTION_HANDLE;
    const motion = this._motions.get(`${group}_${index}`);
    if (!motion) {
      this._motionManager.setReservePriority(StageConfig.priorityNone);
      return INVALID_MOTION_HANDLE;
    }
    const sound = this._modelSetting?.motions.get(group)?.[index]?.sound;
    if (sound) {
      const path = this.path(sound);
      if (this._enabledVoicePlay) new Audio(path).play().catch(() => undefined);
      void this._wavLevelMeter.start(path);
    }
    console.log(`[APP]motion: ${group}_${index}`);
    return this._motionManager.startMotionPriority(motion, priority, onFinished);
  }

  startRandomMotion(group: string, priority: number, onFinished?: FinishedHandler): MotionHandle {
    const count = this._modelSetting?.motions.get(group)?.length ?? 0;
    if (count === 0) return INVALID_MOTION_HANDLE;
    return this.startMotion(group, Math.floor(Math.random() * count), priority, onFinished);
  }

  // How far the companion's speech opens the mouth now (0 to 1); the page sets it while a clip plays.
  setSpeechLevel(level: number): void {
    this._speechLevel = level;
  }

  // Shows the named expression; after `holdSeconds` the face returns to neutral.
  setExpression(name: string, holdSeconds = Infinity): void {
    const expression = this._expressions.get(name);
    if (!expression) return;
    console.log(`[APP]expression: ${name}`);
    this._expressionManager.startExpression(expression);
    this._neutralAt = this._userTimeSeconds + holdSeconds;
  }

  // A tap's reaction: any expression but the neutral one, for a few seconds.
  setRandomExpression(): void {
    const names = [...this._expressions.keys()].filter((name) => name !== NEUTRAL_MOOD);
    if (names.length === 0) return;
    this.setExpression(names[Math.floor(Math.random() * names.length)]!, StageConfig.tapExpressionSeconds);
  }

  returnToNeutralIn(seconds: number): void {
    this._neutralAt = Math.min(this._neutralAt, this._userTimeSeconds + seconds);
  }

  // Shows a mood by the model's expression of that name, or the nearest one it has; neutral (or
  // a mood it cannot show) lets every expression fade out.
  showMood(mood: string, holdSeconds = Infinity): void {
    const name = [mood, ...(MOOD_FALLBACKS[mood] ?? [])].find((candidate) => this._expressions.has(candidate));
    if (name) {
      this.setExpression(name, holdSeconds);
      return;
    }
    this._expressionManager.stopExpressions();
    this._neutralAt = Infinity;
  }

  override release(): void {
    this._released = true;
    super.release();
  }

  hitTest(areaName: string, x: number, y: number): boolean {
    if (this.getOpacity() < 1) return false;
    const area = this._modelSetting?.hitAreas.find((hit) => hit.name === areaName);
    return area ? this.isHit(area.id, x, y) : false;
  }

  private path(file: string): string {
    return `${this._modelHomeDir}${file}`;
  }
}
