// Motions and expressions as motion3.json and exp3.json documents. Curves are written as eased
// beziers through key points, so every move starts and stops softly; idle motions begin and end
// at rest, so one can follow another without a jump.
type Key = [number, number];

interface CurveSpec {
  target: 'Parameter' | 'Model';
  id: string;
  keys: Key[];
}

function segments(keys: Key[]): number[] {
  const out = [keys[0]![0], keys[0]![1]];
  for (let i = 1; i < keys.length; i += 1) {
    const [t0, v0] = keys[i - 1]!;
    const [t1, v1] = keys[i]!;
    const third = (t1 - t0) / 3;
    out.push(1, t0 + third, v0, t1 - third, v1, t1, v1);
  }
  return out.map((n) => Math.round(n * 1000) / 1000);
}

export function motionJson(duration: number, curves: CurveSpec[], fadeIn: number, fadeOut: number): string {
  const encoded = curves.map((c) => ({ Target: c.target, Id: c.id, Segments: segments(c.keys) }));
  const segmentCount = curves.reduce((n, c) => n + c.keys.length - 1, 0);
  return JSON.stringify({
    Version: 3,
    Meta: {
      Duration: duration,
      Fps: 30,
      Loop: false,
      AreBeziersRestricted: true,
      CurveCount: curves.length,
      TotalSegmentCount: segmentCount,
      TotalPointCount: curves.reduce((n, c) => n + 1 + (c.keys.length - 1) * 3, 0),
      UserDataCount: 0,
      TotalUserDataSize: 0,
      FadeInTime: fadeIn,
      FadeOutTime: fadeOut,
    },
    Curves: encoded,
  });
}

const p = (id: string, keys: Key[]): CurveSpec => ({ target: 'Parameter', id, keys });
const blink = (times: number[], duration: number): CurveSpec => {
  const keys: Key[] = [[0, 1]];
  for (const t of times) keys.push([t, 1], [t + 0.08, 0], [t + 0.13, 0], [t + 0.28, 1]);
  keys.push([duration, 1]);
  return { target: 'Model', id: 'EyeBlink', keys };
};

export const MOTIONS: Record<string, string> = {
  'idle_00': motionJson(6, [
    p('ParamAngleX', [[0, 0], [2, 5], [4.2, -4], [6, 0]]),
    p('ParamAngleZ', [[0, 0], [1.6, 4], [4, -3], [6, 0]]),
    p('ParamBodyAngleX', [[0, 0], [3, 3], [6, 0]]),
    p('ParamEyeBallX', [[0, 0], [1.8, 0], [2.1, 0.35], [3.4, 0.35], [3.7, 0], [6, 0]]),
    p('ParamMouthForm', [[0, 0.3], [3, 0.45], [6, 0.3]]),
    blink([2.4, 4.9], 6),
  ], 0.6, 0.6),
  'idle_01': motionJson(7.5, [
    p('ParamAngleX', [[0, 0], [1.3, -13], [3, -12], [3.9, 8], [5.6, 7], [7.5, 0]]),
    p('ParamAngleY', [[0, 0], [1.3, 6], [3, 5], [4, -3], [5.6, -2], [7.5, 0]]),
    p('ParamAngleZ', [[0, 0], [1.4, -5], [3, -4], [4.2, 5], [7.5, 0]]),
    p('ParamEyeBallX', [[0, 0], [1, -0.55], [3, -0.5], [3.6, 0.45], [5.6, 0.4], [7.5, 0]]),
    p('ParamBodyAngleX', [[0, 0], [1.6, -4], [4.2, 4], [7.5, 0]]),
    p('ParamMouthForm', [[0, 0.2], [3.2, 0.7], [7.5, 0.2]]),
    p('ParamBrowY', [[0, 0], [3.6, 0.35], [5, 0], [7.5, 0]]),
    blink([2.4, 2.8, 6.2], 7.5),
  ], 0.6, 0.6),
  // A happy hop: dips first (anticipation), springs up past the mark, settles.
  'tap_00': motionJson(2.6, [
    p('ParamAngleY', [[0, 0], [0.25, -10], [0.6, 14], [0.95, -4], [1.3, 4], [2.6, 0]]),
    p('ParamBodyAngleX', [[0, 0], [0.3, -7], [0.7, 9], [1.1, -6], [1.5, 4], [2.6, 0]]),
    p('ParamAngleZ', [[0, 0], [0.6, 8], [1.4, -4], [2.6, 0]]),
    p('PartEyesSmile', [[0, 0], [0.3, 0], [0.35, 1], [2.1, 1], [2.15, 0], [2.6, 0]]),
    p('ParamMouthForm', [[0, 0], [0.4, 1], [2.1, 1], [2.6, 0]]),
    p('ParamCheek', [[0, 0], [0.5, 0.8], [2.1, 0.8], [2.6, 0]]),
    p('ParamBrowY', [[0, 0], [0.5, 0.5], [2.1, 0.5], [2.6, 0]]),
  ], 0.3, 0.4),
  // Bashful: a quick shake of the head, eyes down, blushing.
  'tap_01': motionJson(2.8, [
    p('ParamAngleX', [[0, 0], [0.3, -14], [0.7, 14], [1.1, -10], [1.5, 7], [2, 0], [2.8, 0]]),
    p('ParamAngleZ', [[0, 0], [0.5, 9], [1.5, -6], [2.8, 0]]),
    p('ParamCheek', [[0, 0], [0.4, 1], [2.3, 1], [2.8, 0]]),
    p('ParamEyeBallY', [[0, 0], [0.3, -0.6], [2.3, -0.6], [2.8, 0]]),
    p('ParamBrowAngle', [[0, 0], [0.4, -0.8], [2.3, -0.8], [2.8, 0]]),
    p('ParamMouthForm', [[0, 0], [0.4, -0.3], [2.3, -0.3], [2.8, 0]]),
    blink([1.7], 2.8),
  ], 0.3, 0.4),
  // Surprise: jolt back with wide eyes, then relax.
  'tap_02': motionJson(2.2, [
    p('ParamAngleY', [[0, 0], [0.15, 12], [0.5, 8], [1.6, 0], [2.2, 0]]),
    p('ParamBodyAngleX', [[0, 0], [0.15, 5], [0.5, -3], [1.2, 2], [2.2, 0]]),
    p('ParamBrowY', [[0, 0], [0.15, 1], [1.4, 0.8], [2.2, 0]]),
    p('ParamMouthOpenY', [[0, 0], [0.15, 0.7], [1.2, 0.5], [1.8, 0], [2.2, 0]]),
    p('ParamMouthForm', [[0, 0], [0.15, -0.5], [1.4, 0.3], [2.2, 0]]),
  ], 0.2, 0.4),
};

type Blend = 'Add' | 'Multiply' | 'Overwrite';
const e = (Id: string, Value: number, Blend: Blend): { Id: string; Value: number; Blend: Blend } => ({ Id, Value, Blend });

function expressionJson(parameters: ReturnType<typeof e>[]): string {
  return JSON.stringify({ Type: 'Live2D Expression', FadeInTime: 0.4, FadeOutTime: 0.4, Parameters: parameters });
}

export const EXPRESSIONS: Record<string, string> = {
  Smile: expressionJson([e('PartEyesSmile', 1, 'Overwrite'), e('ParamMouthForm', 1, 'Add'), e('ParamCheek', 0.4, 'Add')]),
  Surprised: expressionJson([e('ParamBrowY', 0.9, 'Add'), e('ParamMouthOpenY', 0.6, 'Add'), e('ParamMouthForm', -0.4, 'Add')]),
  Shy: expressionJson([
    e('ParamCheek', 1, 'Overwrite'),
    e('ParamBrowAngle', -0.8, 'Add'),
    e('ParamMouthForm', -0.3, 'Add'),
    e('ParamEyeLOpen', 0.9, 'Multiply'),
    e('ParamEyeROpen', 0.9, 'Multiply'),
    // A glance down and aside.
    e('ParamEyeBallY', -0.6, 'Add'),
    e('ParamEyeBallX', 0.4, 'Add'),
  ]),
  Pout: expressionJson([e('ParamMouthForm', -1, 'Add'), e('ParamBrowAngle', 0.9, 'Add'), e('ParamBrowY', -0.4, 'Add'), e('ParamCheek', 0.6, 'Add')]),
  Wink: expressionJson([e('ParamEyeROpen', 0, 'Multiply'), e('ParamMouthForm', 0.8, 'Add'), e('ParamBrowY', 0.3, 'Add')]),
};
