// Deformers carry points from their rest place to where the current parameter values put them.

// A warp lattice: points inside its rest rectangle follow the bilinear blend of the four
// surrounding control points; points outside follow the nearest cell, extended linearly.
export function warpPoint(
  rect: readonly number[],
  cols: number,
  rows: number,
  lattice: Float32Array,
  x: number,
  y: number,
  out: Float32Array,
  at: number,
): void {
  const u = ((x - rect[0]!) / rect[2]!) * cols;
  const v = ((y - rect[1]!) / rect[3]!) * rows;
  const cx = Math.min(Math.max(Math.floor(u), 0), cols - 1);
  const cy = Math.min(Math.max(Math.floor(v), 0), rows - 1);
  const fu = u - cx;
  const fv = v - cy;
  const stride = cols + 1;
  const p00 = (cy * stride + cx) * 2;
  const p10 = p00 + 2;
  const p01 = p00 + stride * 2;
  const p11 = p01 + 2;
  for (let axis = 0; axis < 2; axis += 1) {
    const top = lattice[p00 + axis]! + (lattice[p10 + axis]! - lattice[p00 + axis]!) * fu;
    const bottom = lattice[p01 + axis]! + (lattice[p11 + axis]! - lattice[p01 + axis]!) * fu;
    out[at + axis] = top + (bottom - top) * fv;
  }
}

// A rotation about a pivot, then a move of the pivot, then a scale about it.
export function rotatePoint(
  pivotX: number,
  pivotY: number,
  angleDegrees: number,
  toX: number,
  toY: number,
  scale: number,
  x: number,
  y: number,
  out: Float32Array,
  at: number,
): void {
  const angle = (angleDegrees * Math.PI) / 180;
  const cos = Math.cos(angle) * scale;
  const sin = Math.sin(angle) * scale;
  const dx = x - pivotX;
  const dy = y - pivotY;
  // Screen y points down, so this turns clockwise on screen for a positive angle.
  out[at] = toX + dx * cos - dy * sin;
  out[at + 1] = toY + dx * sin + dy * cos;
}
