// One motion from motion3.json: its curves and how they move the model at a point in its time.
import { easeSine } from './fade';
import { arrayAt, numberAt, objectAt, parseJsonObject, stringAt, type Parsed } from './json-file';
import type { ModelParameters } from './model-parameters';
import { curveValue, decodeSegments, type CurveSegment } from './motion-curve';

export interface MotionCurve {
  target: 'Model' | 'Parameter' | 'PartOpacity';
  id: string;
  fadeInTime: number; // negative: the motion's own fade applies
  fadeOutTime: number;
  segments: CurveSegment[];
}

// Looking ahead for a blink: one display frame at a time, and how far the lids must move to show.
const BLINK_LOOK_STEP = 1 / 60;
const BLINK_VISIBLE_CHANGE = 0.05;

export class Motion {
  fadeInTime: number;
  fadeOutTime: number;
  eyeBlinkParameterIds: string[] = [];
  lipSyncParameterIds: string[] = [];

  constructor(
    readonly duration: number,
    readonly loop: boolean,
    readonly restrictedBeziers: boolean,
    readonly curves: MotionCurve[],
    fadeInTime: number,
    fadeOutTime: number,
  ) {
    this.fadeInTime = fadeInTime;
    this.fadeOutTime = fadeOutTime;
  }

  static parse(text: string): Parsed<Motion> {
    const parsed = parseJsonObject(text, 'motion3.json');
    if (!parsed.ok) return parsed;
    const meta = objectAt(parsed.value, 'Meta');
    const duration = numberAt(meta, 'Duration', -1);
    if (!(duration >= 0)) return { ok: false, error: 'motion3.json: Meta.Duration is missing or negative' };
    const curves: MotionCurve[] = [];
    for (const [index, curve] of arrayAt(parsed.value, 'Curves').entries()) {
      const target = stringAt(curve, 'Target');
      if (target !== 'Model' && target !== 'Parameter' && target !== 'PartOpacity') {
        return { ok: false, error: `motion3.json: curve ${index} has an unknown target "${target}"` };
      }
      const segments = decodeSegments(arrayAt(curve, 'Segments').filter((n): n is number => typeof n === 'number'));
      if (!segments.ok) return { ok: false, error: `motion3.json: curve ${index} (${stringAt(curve, 'Id')}): ${segments.error}` };
      curves.push({
        target,
        id: stringAt(curve, 'Id'),
        fadeInTime: numberAt(curve, 'FadeInTime', -1),
        fadeOutTime: numberAt(curve, 'FadeOutTime', -1),
        segments: segments.segments,
      });
    }
    const motion = new Motion(
      duration,
      meta.Loop === true,
      meta.AreBeziersRestricted === true,
      curves,
      numberAt(meta, 'FadeInTime', 1),
      numberAt(meta, 'FadeOutTime', 1),
    );
    return { ok: true, value: motion };
  }

  // Applies the pose at `time` seconds into the motion, blended in by `weight` (fades);
  // `elapsed` and `remaining` drive the curves' own fades.
  apply(params: ModelParameters, time: number, weight: number, elapsed: number, remaining: number): void {
    const local = this.localTime(time);
    for (const curve of this.curves) {
      const value = curveValue(curve.segments, local, this.restrictedBeziers);
      const curveWeight = curve.fadeInTime < 0 && curve.fadeOutTime < 0 ? weight : this.curveFade(curve, elapsed, remaining);
      if (curve.target === 'Parameter') params.set(curve.id, value, curveWeight);
      else if (curve.target === 'PartOpacity') params.setPartOpacity(curve.id, value);
      else if (curve.id === 'EyeBlink') this.eyeBlinkParameterIds.forEach((id) => params.set(id, value, curveWeight));
      else if (curve.id === 'LipSync') this.lipSyncParameterIds.forEach((id) => params.set(id, value, curveWeight));
      else if (curve.id === 'Opacity') params.modelOpacity = value;
    }
  }

  // Seconds from `time` until its blink curve moves the eyes visibly, looking `horizon` seconds
  // ahead (0: moving now); null when the motion has no blink curve or it stays still that long.
  secondsUntilBlinkMoves(time: number, horizon: number): number | null {
    const blink = this.curves.find((curve) => curve.target === 'Model' && curve.id === 'EyeBlink');
    if (!blink) return null;
    const at = (t: number): number => curveValue(blink.segments, this.localTime(t), this.restrictedBeziers);
    const now = at(time);
    for (let ahead = BLINK_LOOK_STEP; ahead <= horizon + 1e-9; ahead += BLINK_LOOK_STEP) {
      if (Math.abs(at(time + ahead) - now) > BLINK_VISIBLE_CHANGE) return ahead - BLINK_LOOK_STEP;
    }
    return null;
  }

  // Where `time` falls in the motion's own time: wrapped when it loops, held at its end otherwise.
  private localTime(time: number): number {
    return this.loop && this.duration > 0 ? time % this.duration : Math.min(time, this.duration);
  }

  private curveFade(curve: MotionCurve, elapsed: number, remaining: number): number {
    const fadeIn = curve.fadeInTime < 0 ? this.fadeInTime : curve.fadeInTime;
    const fadeOut = curve.fadeOutTime < 0 ? this.fadeOutTime : curve.fadeOutTime;
    const inWeight = fadeIn > 0 ? easeSine(elapsed / fadeIn) : 1;
    const outWeight = fadeOut > 0 && Number.isFinite(remaining) ? easeSine(remaining / fadeOut) : 1;
    return inWeight * outWeight;
  }
}
