// The parts of the character window that take the pointer: the drawn character (from its alpha)
// and the page's solid elements. With click-through on, the native side lets clicks anywhere else
// reach the windows below.

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

import type { AlphaMask } from '../../stage/frameAlpha';

export type { AlphaMask };

// Cells of `cell` pixels with any pixel above `threshold` alpha, merged into rectangles: runs of
// solid cells per row, and equal runs of consecutive rows joined. Coordinates are the mask's
// pixels, rows from the top.
export function solidRects(mask: AlphaMask, cell: number, threshold = 8): Rect[] {
  const columns = Math.ceil(mask.width / cell);
  const rows = Math.ceil(mask.height / cell);
  const solid = new Uint8Array(columns * rows);
  for (let y = 0; y < mask.height; y++) {
    const row = Math.floor((mask.height - 1 - y) / cell) * columns;
    const offset = y * mask.width;
    for (let x = 0; x < mask.width; x++) {
      if (mask.alpha[offset + x] > threshold) solid[row + Math.floor(x / cell)] = 1;
    }
  }
  const done: Rect[] = [];
  // The runs of the row above and of this row, each at its first column: arrays kept for the
  // whole mask rather than a map and string keys per row, as the region is measured again
  // several times a second.
  let above: (Rect | undefined)[] = new Array<Rect | undefined>(columns);
  let current: (Rect | undefined)[] = new Array<Rect | undefined>(columns);
  for (let row = 0; row < rows; row++) {
    for (let column = 0; column < columns; ) {
      if (!solid[row * columns + column]) {
        column++;
        continue;
      }
      const start = column;
      while (column < columns && solid[row * columns + column]) column++;
      const width = (column - start) * cell;
      const joined = above[start];
      if (joined && joined.width === width) {
        joined.height += cell;
        above[start] = undefined;
        current[start] = joined;
      } else {
        current[start] = { x: start * cell, y: row * cell, width, height: cell };
      }
    }
    closeRuns(above, done);
    const emptied = above;
    above = current;
    current = emptied;
  }
  closeRuns(above, done);
  // The last row and column of cells may reach past the mask.
  for (const r of done) {
    r.width = Math.min(r.width, mask.width - r.x);
    r.height = Math.min(r.height, mask.height - r.y);
  }
  return done;
}

// Moves the runs that did not go on into the next row to `done`.
function closeRuns(runs: (Rect | undefined)[], done: Rect[]): void {
  for (let column = 0; column < runs.length; column++) {
    const run = runs[column];
    if (!run) continue;
    done.push(run);
    runs[column] = undefined;
  }
}

// `rects` in the mask's pixels, placed where the canvas shows on the page (CSS pixels), widened
// to whole pixels.
export function onPage(rects: Rect[], canvas: { left: number; top: number; width: number; height: number }, mask: AlphaMask): Rect[] {
  const sx = canvas.width / mask.width;
  const sy = canvas.height / mask.height;
  return rects.map((r) => {
    const left = Math.floor(canvas.left + r.x * sx);
    const top = Math.floor(canvas.top + r.y * sy);
    return { x: left, y: top, width: Math.ceil(canvas.left + (r.x + r.width) * sx) - left, height: Math.ceil(canvas.top + (r.y + r.height) * sy) - top };
  });
}

// The on-page boxes of shown elements (zero-sized ones, e.g. display: none, left out).
export function elementRects(elements: Iterable<Element>): Rect[] {
  const rects: Rect[] = [];
  for (const element of elements) {
    const box = element.getBoundingClientRect();
    if (box.width <= 0 || box.height <= 0) continue;
    const x = Math.floor(box.left);
    const y = Math.floor(box.top);
    rects.push({ x, y, width: Math.ceil(box.right) - x, height: Math.ceil(box.bottom) - y });
  }
  return rects;
}

export function sameRegion(a: Rect[] | null, b: Rect[]): boolean {
  return a !== null && a.length === b.length && a.every((r, i) => r.x === b[i].x && r.y === b[i].y && r.width === b[i].width && r.height === b[i].height);
}
