import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { characterCore } from '../character-core';
import { tinyRig } from '../character-kit/test-rig';
import type { RigRenderer } from '../character-kit/renderer/rig-renderer';
import type { StageContext } from './glContext';
import { LAppModel } from './LAppModel';
import type { LAppTextureCache } from './LAppTextureCache';
import { LoadStep } from './LoadStep';

const DIR = './models/Tiny/';

const motion = JSON.stringify({ Meta: { Duration: 1 }, Curves: [{ Target: 'Parameter', Id: 'ParamA', Segments: [0, 0, 0, 1, 1] }] });

function setting(overrides: Record<string, unknown> = {}): string {
  return JSON.stringify({
    Version: 3,
    FileReferences: {
      Moc: 'Tiny.rig.json',
      Textures: ['texture.png'],
      Physics: 'Tiny.physics3.json',
      Pose: 'Tiny.pose3.json',
      Expressions: [{ Name: 'Smile', File: 'smile.exp3.json' }],
      Motions: { Idle: [{ File: 'idle.motion3.json' }, { File: 'missing.motion3.json' }] },
      ...overrides,
    },
    Groups: [{ Target: 'Parameter', Name: 'EyeBlink', Ids: ['ParamA'] }],
    HitAreas: [{ Id: 'D_Square', Name: 'Body' }],
  });
}

function serve(files: Record<string, string>): void {
  vi.stubGlobal('fetch', (path: string) =>
    Promise.resolve(path in files ? new Response(files[path]) : new Response('', { status: 404 })),
  );
}

function tinyModelFiles(overrides: Record<string, unknown> = {}): Record<string, string> {
  return {
    [`${DIR}Tiny.model3.json`]: setting(overrides),
    [`${DIR}Tiny.rig.json`]: JSON.stringify(tinyRig()),
    [`${DIR}Tiny.physics3.json`]: JSON.stringify({ PhysicsSettings: [] }),
    [`${DIR}Tiny.pose3.json`]: JSON.stringify({ Groups: [] }),
    [`${DIR}smile.exp3.json`]: JSON.stringify({ Parameters: [{ Id: 'ParamA', Value: 0.5 }] }),
    [`${DIR}idle.motion3.json`]: motion,
  };
}

// A model whose GL side is stood in for: textures load at once, the renderer records nothing.
function modelWithoutGl(): LAppModel {
  const textureCache = {
    createTextureFromPngFile: (_path: string, _premultiply: boolean, onLoaded: (info: { id: WebGLTexture }) => void) => onLoaded({ id: {} }),
  } as unknown as LAppTextureCache;
  const context = { gl: {}, canvas: { width: 400, height: 400 }, frameBuffer: null, textureCache } as unknown as StageContext;
  const model = new LAppModel(() => context);
  const renderer = { bindTexture: () => undefined, setIsPremultipliedAlpha: () => undefined } as unknown as RigRenderer;
  vi.spyOn(model, 'createRenderer').mockReturnValue(null);
  vi.spyOn(model, 'getRenderer').mockReturnValue(renderer);
  return model;
}

function recordStates(model: LAppModel): LoadStep[] {
  const states: LoadStep[] = [];
  model._events.subscribe('stateChange', (state) => states.push(state));
  return states;
}

describe('LAppModel', () => {
  beforeEach(() => {
    globalThis.VelkoraCharacterCore = characterCore;
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  describe('loadAssets', () => {
    it('passes through every state in order, and a failed motion does not hold it back', async () => {
      serve(tinyModelFiles());
      const model = modelWithoutGl();
      const states = recordStates(model);
      await model.loadAssets(DIR, 'Tiny.model3.json');
      expect(states).toEqual([
        LoadStep.LoadModel,
        LoadStep.WaitLoadModel,
        LoadStep.LoadExpression,
        LoadStep.WaitLoadExpression,
        LoadStep.LoadPhysics,
        LoadStep.WaitLoadPhysics,
        LoadStep.LoadPose,
        LoadStep.WaitLoadPose,
        LoadStep.SetupEyeBlink,
        LoadStep.SetupBreath,
        LoadStep.LoadUserData,
        LoadStep.SetupEyeBlinkIds,
        LoadStep.SetupLipSyncIds,
        LoadStep.SetupLayout,
        LoadStep.LoadMotion,
        LoadStep.WaitLoadMotion,
        LoadStep.LoadTexture,
        LoadStep.WaitLoadTexture,
        LoadStep.CompleteSetup,
      ]);
      expect(console.log).toHaveBeenCalledWith(`Failed to load file ${DIR}missing.motion3.json`);
    });

    it('stays in LoadAssets when model3.json cannot be fetched', async () => {
      serve({});
      const model = modelWithoutGl();
      await model.loadAssets(DIR, 'Tiny.model3.json');
      expect(model.state).toBe(LoadStep.LoadAssets);
      expect(console.log).toHaveBeenCalledWith(`Failed to load file ${DIR}Tiny.model3.json`);
    });

    it('goes no further than LoadModel without a rig file', async () => {
      serve(tinyModelFiles({ Moc: '' }));
      const model = modelWithoutGl();
      await model.loadAssets(DIR, 'Tiny.model3.json');
      expect(model.state).toBe(LoadStep.LoadModel);
      expect(console.log).toHaveBeenCalledWith('Model data does not exist.');
    });
  });

  describe('hitTest', () => {
    // The square spans -0.5..0.5 model units; the layout-free model matrix maps them to ±0.5.
    it.each([
      ['inside', 0.2, 0.2, 1, true],
      ['on the edge', 0.5, 0.5, 1, true],
      ['outside', 0.7, 0, 1, false],
      ['inside, model faded', 0.2, 0.2, 0.99, false],
    ])('%s', async (_name, x, y, opacity, hit) => {
      serve(tinyModelFiles());
      const model = modelWithoutGl();
      await model.loadAssets(DIR, 'Tiny.model3.json');
      model.getParameters()!.modelOpacity = opacity;
      expect(model.hitTest('Body', x, y)).toBe(hit);
    });

    it('misses an area the model does not name', async () => {
      serve(tinyModelFiles());
      const model = modelWithoutGl();
      await model.loadAssets(DIR, 'Tiny.model3.json');
      expect(model.hitTest('Head', 0, 0)).toBe(false);
    });
  });

  it('starts nothing for a group it does not have', async () => {
    serve(tinyModelFiles());
    const model = modelWithoutGl();
    await model.loadAssets(DIR, 'Tiny.model3.json');
    expect(model.startRandomMotion('TapBody', 2)).toBeLessThan(0);
  });

  describe('faces', () => {
    // ParamA's value after `seconds` of updates at 20 frames a second (the smile adds 0.5).
    async function faceAfter(act: (model: LAppModel) => void, seconds: number): Promise<number> {
      const files = tinyModelFiles({ Motions: {} });
      const withoutBlinks = { ...JSON.parse(files[`${DIR}Tiny.model3.json`]!), Groups: [] };
      serve({ ...files, [`${DIR}Tiny.model3.json`]: JSON.stringify(withoutBlinks) });
      const model = modelWithoutGl();
      await model.loadAssets(DIR, 'Tiny.model3.json');
      act(model);
      for (let t = 0; t < seconds; t += 0.05) model.update(0.05);
      return model.getParameters()!.get('ParamA');
    }

    it.each<[string, (model: LAppModel) => void, number, number]>([
      ['a tap\'s expression shows', (model) => model.setRandomExpression(), 2, 0.5],
      ['a tap\'s expression gives way to neutral after a few seconds', (model) => model.setRandomExpression(), 7, 0],
      ['a mood stays while it is wanted', (model) => model.showMood('happy'), 30, 0.5],
      ['a mood for a while returns to neutral', (model) => model.showMood('happy', 2), 5, 0],
      ['a mood the model cannot show is neutral', (model) => model.showMood('sleepy'), 2, 0],
    ])('%s', async (_name, act, seconds, value) => {
      expect(await faceAfter(act, seconds)).toBeCloseTo(value, 2);
    });
  });
});
