// Shapes as signed distance functions (negative inside), in canvas units, with the box they
// cover, so that painting only visits the pixels that can change.
export type Point = [number, number];

export interface Shape {
  distance(x: number, y: number): number;
  box: [number, number, number, number]; // min x, min y, max x, max y
}

export function circle(cx: number, cy: number, r: number): Shape {
  return { distance: (x, y) => Math.hypot(x - cx, y - cy) - r, box: [cx - r, cy - r, cx + r, cy + r] };
}

export function ellipse(cx: number, cy: number, rx: number, ry: number): Shape {
  const k = Math.min(rx, ry);
  return {
    distance: (x, y) => (Math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k,
    box: [cx - rx, cy - ry, cx + rx, cy + ry],
  };
}

// A closed outline given by its points (non-zero winding, exact distance to the edges).
export function polygon(points: Point[]): Shape {
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const n = points.length;
  return {
    box: [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)],
    distance(x, y) {
      let best = Infinity;
      let winding = 0;
      for (let i = 0, j = n - 1; i < n; j = i, i += 1) {
        const [ax, ay] = points[j]!;
        const [bx, by] = points[i]!;
        const ex = bx - ax;
        const ey = by - ay;
        const wx = x - ax;
        const wy = y - ay;
        const t = Math.min(Math.max((wx * ex + wy * ey) / (ex * ex + ey * ey || 1), 0), 1);
        best = Math.min(best, (wx - ex * t) ** 2 + (wy - ey * t) ** 2);
        if (ay <= y) {
          if (by > y && ex * wy - ey * wx > 0) winding += 1;
        } else if (by <= y && ex * wy - ey * wx < 0) winding -= 1;
      }
      const d = Math.sqrt(best);
      return winding !== 0 ? -d : d;
    },
  };
}

// A path of cubic curves: a start point, then [control, control, end] per curve; closed.
export function curvePath(start: Point, curves: [Point, Point, Point][], stepsPerCurve = 12): Point[] {
  const points: Point[] = [start];
  let from = start;
  for (const [c1, c2, to] of curves) {
    for (let s = 1; s <= stepsPerCurve; s += 1) {
      const t = s / stepsPerCurve;
      const u = 1 - t;
      points.push([
        u * u * u * from[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * to[0],
        u * u * u * from[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * to[1],
      ]);
    }
    from = to;
  }
  return points;
}

export function curveShape(start: Point, curves: [Point, Point, Point][]): Shape {
  return polygon(curvePath(start, curves));
}

// A line with round ends and a width that changes from start to end (strokes, lashes, brows).
export function stroke(points: Point[], startWidth: number, endWidth = startWidth): Shape {
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  const pad = Math.max(startWidth, endWidth);
  const lengths = [0];
  for (let i = 1; i < points.length; i += 1) {
    lengths.push(lengths[i - 1]! + Math.hypot(points[i]![0] - points[i - 1]![0], points[i]![1] - points[i - 1]![1]));
  }
  const total = lengths[lengths.length - 1]! || 1;
  return {
    box: [Math.min(...xs) - pad, Math.min(...ys) - pad, Math.max(...xs) + pad, Math.max(...ys) + pad],
    distance(x, y) {
      let best = Infinity;
      for (let i = 1; i < points.length; i += 1) {
        const [ax, ay] = points[i - 1]!;
        const [bx, by] = points[i]!;
        const ex = bx - ax;
        const ey = by - ay;
        const t = Math.min(Math.max(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey || 1), 0), 1);
        const along = (lengths[i - 1]! + (lengths[i]! - lengths[i - 1]!) * t) / total;
        const width = startWidth + (endWidth - startWidth) * along;
        best = Math.min(best, Math.hypot(x - ax - ex * t, y - ay - ey * t) - width / 2);
      }
      return best;
    },
  };
}

export function union(...shapes: Shape[]): Shape {
  return {
    distance: (x, y) => Math.min(...shapes.map((s) => s.distance(x, y))),
    box: [
      Math.min(...shapes.map((s) => s.box[0])),
      Math.min(...shapes.map((s) => s.box[1])),
      Math.max(...shapes.map((s) => s.box[2])),
      Math.max(...shapes.map((s) => s.box[3])),
    ],
  };
}

export function intersect(a: Shape, b: Shape): Shape {
  return { distance: (x, y) => Math.max(a.distance(x, y), b.distance(x, y)), box: a.box };
}

export function subtract(a: Shape, b: Shape): Shape {
  return { distance: (x, y) => Math.max(a.distance(x, y), -b.distance(x, y)), box: a.box };
}

// The outline band of a shape: `width` wide, centred on its edge.
export function outline(shape: Shape, width: number): Shape {
  const pad = width / 2;
  return {
    distance: (x, y) => Math.abs(shape.distance(x, y)) - pad,
    box: [shape.box[0] - pad, shape.box[1] - pad, shape.box[2] + pad, shape.box[3] + pad],
  };
}

export function translate(shape: Shape, dx: number, dy: number): Shape {
  const [x0, y0, x1, y1] = shape.box;
  return { distance: (x, y) => shape.distance(x - dx, y - dy), box: [x0 + dx, y0 + dy, x1 + dx, y1 + dy] };
}

// Smooth strands through alternating notch and tip points (hair fringes, fur edges): each span
// bows a little to one side, so tips look combed rather than cut.
export function strandCurves(points: Point[], bow: number): [Point, Point, Point][] {
  const curves: [Point, Point, Point][] = [];
  for (let i = 1; i < points.length; i += 1) {
    const [ax, ay] = points[i - 1]!;
    const [bx, by] = points[i]!;
    const nx = -(by - ay) * bow;
    const ny = (bx - ax) * bow;
    curves.push([[ax + (bx - ax) / 3 + nx, ay + (by - ay) / 3 + ny], [ax + ((bx - ax) * 2) / 3 + nx, ay + ((by - ay) * 2) / 3 + ny], [bx, by]]);
  }
  return curves;
}

export function mirrorX(points: Point[], axis = 500): Point[] {
  return points.map(([x, y]) => [2 * axis - x, y]);
}
