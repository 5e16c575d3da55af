// The files of one model folder: model3.json and the physics, pose and user-data documents
// beside the rig, texture, motions, expressions and sound.
import { buildCharacter } from './build-character.ts';
import type { Look } from './look.ts';
import { expressionsFor, motionsFor } from './motion-files.ts';
import { composeRest, imagePng } from './rest-pose.ts';
import { giggleWav } from './sound.ts';

interface Chain {
  name: string;
  inputs: { id: string; type: 'X' | 'Angle'; weight: number }[];
  outputs: { id: string; scale: number; reflect?: boolean }[];
  length: number;
  delay: number;
  acceleration: number;
}

const CHAINS: Chain[] = [
  { name: 'HairFront', inputs: [{ id: 'ParamAngleX', type: 'X', weight: 60 }, { id: 'ParamAngleZ', type: 'Angle', weight: 60 }, { id: 'ParamBodyAngleX', type: 'X', weight: 40 }], outputs: [{ id: 'ParamHairFront', scale: 0.05 }], length: 12, delay: 0.95, acceleration: 1 },
  { name: 'HairSide', inputs: [{ id: 'ParamAngleX', type: 'X', weight: 60 }, { id: 'ParamAngleZ', type: 'Angle', weight: 60 }, { id: 'ParamBodyAngleX', type: 'X', weight: 40 }], outputs: [{ id: 'ParamHairSide', scale: 0.045 }], length: 16, delay: 0.96, acceleration: 1 },
  { name: 'HairBack', inputs: [{ id: 'ParamAngleX', type: 'X', weight: 60 }, { id: 'ParamAngleZ', type: 'Angle', weight: 60 }, { id: 'ParamBodyAngleX', type: 'X', weight: 40 }], outputs: [{ id: 'ParamHairBack', scale: 0.04 }], length: 22, delay: 0.965, acceleration: 1 },
  { name: 'Ears', inputs: [{ id: 'ParamAngleX', type: 'X', weight: 70 }, { id: 'ParamAngleZ', type: 'Angle', weight: 80 }], outputs: [{ id: 'ParamEarL', scale: 0.05 }, { id: 'ParamEarR', scale: 0.05 }], length: 8, delay: 0.93, acceleration: 1.4 },
  { name: 'Tail', inputs: [{ id: 'ParamBodyAngleX', type: 'X', weight: 100 }, { id: 'ParamAngleX', type: 'X', weight: 30 }], outputs: [{ id: 'ParamTail', scale: -0.03 }], length: 20, delay: 0.97, acceleration: 0.8 },
];

function physicsJson(): string {
  const settings = CHAINS.map((chain, i) => ({
    Id: `PhysicsSetting${i + 1}`,
    Input: chain.inputs.map((input) => ({ Source: { Target: 'Parameter', Id: input.id }, Weight: input.weight, Type: input.type, Reflect: false })),
    Output: chain.outputs.map((output) => ({
      Destination: { Target: 'Parameter', Id: output.id },
      VertexIndex: 1,
      Scale: output.scale,
      Weight: 100,
      Type: 'Angle',
      Reflect: output.reflect ?? false,
    })),
    Vertices: [
      { Position: { X: 0, Y: 0 }, Mobility: 1, Delay: 1, Acceleration: 1, Radius: 0 },
      { Position: { X: 0, Y: chain.length }, Mobility: 0.95, Delay: chain.delay, Acceleration: chain.acceleration, Radius: chain.length },
    ],
    Normalization: { Position: { Minimum: -10, Default: 0, Maximum: 10 }, Angle: { Minimum: -10, Default: 0, Maximum: 10 } },
  }));
  return JSON.stringify({
    Version: 3,
    Meta: {
      PhysicsSettingCount: settings.length,
      TotalInputCount: CHAINS.reduce((n, c) => n + c.inputs.length, 0),
      TotalOutputCount: CHAINS.reduce((n, c) => n + c.outputs.length, 0),
      VertexCount: settings.length * 2,
      EffectiveForces: { Gravity: { X: 0, Y: -1 }, Wind: { X: 0, Y: 0 } },
      PhysicsDictionary: CHAINS.map((chain, i) => ({ Id: `PhysicsSetting${i + 1}`, Name: chain.name })),
    },
    PhysicsSettings: settings,
  });
}

const POSE = JSON.stringify({ Type: 'Live2D Pose', FadeInTime: 0.25, Groups: [[{ Id: 'PartEyesNormal', Link: [] }, { Id: 'PartEyesSmile', Link: [] }]] });

const USER_DATA = JSON.stringify({
  Version: 3,
  Meta: { UserDataCount: 1, TotalUserDataSize: 4 },
  UserData: [{ Target: 'ArtMesh', Id: 'D_Face', Value: 'head' }],
});

// Every file of one model, by path inside its folder; `name` is the model3.json file's stem.
export function modelFiles(name: string, look: Look, textureScale: number): Map<string, Buffer> {
  const { rig, png, rest } = buildCharacter(look, textureScale);
  const motions = motionsFor(look.temperament);
  const expressions = expressionsFor(look.temperament);
  const files = new Map<string, Buffer>();
  const text = (path: string, content: string): void => void files.set(path, Buffer.from(content));
  const motionEntry = (file: string, sound?: string): Record<string, unknown> => ({ File: `motions/${file}.motion3.json`, ...(sound ? { Sound: sound } : {}), FadeInTime: 0.5, FadeOutTime: 0.5 });
  text(`${name}.rig.json`, JSON.stringify(rig));
  files.set('textures/texture_00.png', png);
  // The head and shoulders at 128 × 128, for the model picker.
  files.set('preview.png', imagePng(composeRest(rest, [230, 20, 770, 560], 256), 2));
  files.set('sounds/giggle.wav', giggleWav());
  for (const [file, content] of Object.entries(motions)) text(`motions/${file}.motion3.json`, content);
  for (const [expression, content] of Object.entries(expressions)) text(`expressions/${expression}.exp3.json`, content);
  text(`${name}.physics3.json`, physicsJson());
  text(`${name}.pose3.json`, POSE);
  text(`${name}.userdata3.json`, USER_DATA);
  text(
    `${name}.model3.json`,
    JSON.stringify({
      Version: 3,
      FileReferences: {
        Moc: `${name}.rig.json`,
        Textures: ['textures/texture_00.png'],
        Physics: `${name}.physics3.json`,
        Pose: `${name}.pose3.json`,
        UserData: `${name}.userdata3.json`,
        Expressions: Object.keys(expressions).map((expression) => ({ Name: expression, File: `expressions/${expression}.exp3.json` })),
        Motions: {
          Idle: [motionEntry('idle_00'), motionEntry('idle_01'), motionEntry('idle_02')],
          TapBody: [motionEntry('tap_00', 'sounds/giggle.wav'), motionEntry('tap_01'), motionEntry('tap_02')],
        },
      },
      Groups: [
        { Target: 'Parameter', Name: 'EyeBlink', Ids: ['ParamEyeLOpen', 'ParamEyeROpen'] },
        { Target: 'Parameter', Name: 'LipSync', Ids: ['ParamMouthOpenY'] },
      ],
      HitAreas: [
        { Id: 'D_Face', Name: 'Head' },
        { Id: 'D_Body', Name: 'Body' },
      ],
      Layout: { CenterX: 0, CenterY: 0, Width: 2 },
    }),
  );
  return files;
}
