// Motion curves of motion3.json: the flat segment list and its evaluation at a time.

export const SegmentType = { Linear: 0, Bezier: 1, Stepped: 2, InverseStepped: 3 } as const;

export interface CurvePoint {
  time: number;
  value: number;
}

export interface CurveSegment {
  type: number;
  points: CurvePoint[]; // start, then 1 (linear, stepped) or 3 (bezier: two handles, end) points
}

export type SegmentsResult = { ok: true; segments: CurveSegment[] } | { ok: false; error: string };

// Decodes "Segments": t0 v0, then per segment its type and its points.
export function decodeSegments(flat: readonly number[]): SegmentsResult {
  if (flat.length < 2) return { ok: false, error: 'a curve needs at least its first point' };
  const segments: CurveSegment[] = [];
  let start: CurvePoint = { time: flat[0]!, value: flat[1]! };
  let i = 2;
  while (i < flat.length) {
    const type = flat[i]!;
    const count = type === SegmentType.Bezier ? 3 : 1;
    if (type < 0 || type > 3 || !Number.isInteger(type)) return { ok: false, error: `unknown segment type ${type} at ${i}` };
    if (i + 1 + count * 2 > flat.length) return { ok: false, error: `segment at ${i} is cut short` };
    const points = [start];
    for (let p = 0; p < count; p += 1) points.push({ time: flat[i + 1 + p * 2]!, value: flat[i + 2 + p * 2]! });
    segments.push({ type, points });
    start = points[points.length - 1]!;
    i += 1 + count * 2;
  }
  if (segments.length === 0) segments.push({ type: SegmentType.Linear, points: [start, start] });
  return { ok: true, segments };
}

function lerp(a: CurvePoint, b: CurvePoint, t: number): CurvePoint {
  return { time: a.time + (b.time - a.time) * t, value: a.value + (b.value - a.value) * t };
}

function bezierAt(points: CurvePoint[], s: number): CurvePoint {
  const [p0, p1, p2, p3] = points as [CurvePoint, CurvePoint, CurvePoint, CurvePoint];
  const a = lerp(p0, p1, s);
  const b = lerp(p1, p2, s);
  const c = lerp(p2, p3, s);
  return lerp(lerp(a, b, s), lerp(b, c, s), s);
}

// The bezier's parameter whose time is `time`; the time rises along the curve, so halving works.
function bezierParameterAt(points: CurvePoint[], time: number): number {
  let low = 0;
  let high = 1;
  for (let step = 0; step < 24; step += 1) {
    const middle = (low + high) / 2;
    if (bezierAt(points, middle).time < time) low = middle;
    else high = middle;
  }
  return (low + high) / 2;
}

export function segmentValue(segment: CurveSegment, time: number, restrictedBeziers: boolean): number {
  const points = segment.points;
  const first = points[0]!;
  const last = points[points.length - 1]!;
  switch (segment.type) {
    case SegmentType.Stepped:
      return first.value;
    case SegmentType.InverseStepped:
      return last.value;
    case SegmentType.Bezier: {
      const span = last.time - first.time;
      const linearShare = span > 0 ? (time - first.time) / span : 0;
      const s = restrictedBeziers ? linearShare : bezierParameterAt(points, time);
      return bezierAt(points, Math.min(Math.max(s, 0), 1)).value;
    }
    default: {
      const span = last.time - first.time;
      const t = span > 0 ? (time - first.time) / span : 0;
      return first.value + (last.value - first.value) * Math.min(Math.max(t, 0), 1);
    }
  }
}

// The curve's value at `time`: the first segment that ends at or after it; hold the ends outside.
export function curveValue(segments: readonly CurveSegment[], time: number, restrictedBeziers: boolean): number {
  for (const segment of segments) {
    const end = segment.points[segment.points.length - 1]!;
    if (time <= end.time) {
      return time < segment.points[0]!.time ? segment.points[0]!.value : segmentValue(segment, time, restrictedBeziers);
    }
  }
  const last = segments[segments.length - 1]!;
  return last.points[last.points.length - 1]!.value;
}
