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

// One coordinate of the cubic bezier through a, b, c, d at parameter s. Computed on numbers, not
// points: motions evaluate their curves every frame, and points made for it were garbage at once.
function cubicAt(a: number, b: number, c: number, d: number, s: number): number {
  const r = 1 - s;
  return r * r * r * a + 3 * r * r * s * b + 3 * r * s * s * c + s * s * s * d;
}

function bezierTimeAt(points: CurvePoint[], s: number): number {
  return cubicAt(points[0]!.time, points[1]!.time, points[2]!.time, points[3]!.time, s);
}

function bezierValueAt(points: CurvePoint[], s: number): number {
  return cubicAt(points[0]!.value, points[1]!.value, points[2]!.value, points[3]!.value, s);
}

// The bezier's parameter whose time is `time`; the time rises along the curve, so halving works.
function bezierParameterAt(points: CurvePoint[], time: number): number {
  let low = 0;
  let high = 1;
  for (let step = 0; step < 24; step += 1) {
    const middle = (low + high) / 2;
    if (bezierTimeAt(points, middle) < time) low = middle;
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
      return bezierValueAt(points, Math.min(Math.max(s, 0), 1));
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
  for (let i = 0; i < segments.length; i += 1) {
    const segment = segments[i]!;
    const end = segment.points[segment.points.length - 1]!;
    if (time <= end.time) {
      return time < segment.points[0]!.time ? segment.points[0]!.value : segmentValue(segment, time, restrictedBeziers);
    }
  }
  const last = segments[segments.length - 1]!;
  return last.points[last.points.length - 1]!.value;
}
