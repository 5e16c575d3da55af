// The rig file ("moc" of our own): what a model is made of, read and checked in one place.
// Layout and meaning are documented in docs/rig-format.md.

export const RIG_SIGNATURE = 'VELKORA-RIG';
export const RIG_VERSION = 1;

// Keyforms are laid out over one or two parameters, the first parameter varying fastest.
export interface KeyAxis {
  parameter: string;
  keys: number[];
}

export interface WarpForm {
  points: number[]; // (cols + 1) × (rows + 1) lattice points, x y pairs, row by row
}

export interface RotationForm {
  angle: number; // degrees, clockwise on screen
  x: number; // where the pivot lands
  y: number;
  scale: number;
}

export interface WarpDeformer {
  type: 'warp';
  id: string;
  parent: string | null;
  rect: [number, number, number, number]; // x, y, width, height of the rest lattice
  cols: number;
  rows: number;
  axes: KeyAxis[];
  forms: WarpForm[];
}

export interface RotationDeformer {
  type: 'rotation';
  id: string;
  parent: string | null;
  pivot: [number, number];
  axes: KeyAxis[];
  forms: RotationForm[];
}

export type Deformer = WarpDeformer | RotationDeformer;

export interface DrawableForm {
  opacity: number;
  positions?: number[]; // absent: the rest positions
}

export interface Drawable {
  id: string;
  part: string;
  parent: string | null;
  texture: number;
  order: number;
  positions: number[];
  uvs: number[];
  indices: number[];
  masks: string[];
  axes: KeyAxis[];
  forms: DrawableForm[];
}

export interface RigParameter {
  id: string;
  min: number;
  max: number;
  default: number;
}

export interface RigPart {
  id: string;
  opacity: number;
}

export interface Rig {
  signature: typeof RIG_SIGNATURE;
  version: number;
  canvas: { width: number; height: number; pixelsPerUnit: number };
  parameters: RigParameter[];
  parts: RigPart[];
  deformers: Deformer[];
  drawables: Drawable[];
}

export type RigResult = { ok: true; rig: Rig } | { ok: false; error: string };

// Counts the forms a set of axes needs: the product of their key counts.
export function formCount(axes: KeyAxis[]): number {
  return axes.reduce((count, axis) => count * axis.keys.length, 1);
}

function isNumberArray(value: unknown): value is number[] {
  return Array.isArray(value) && value.every((item) => typeof item === 'number' && Number.isFinite(item));
}

// Reads and checks a rig file; every problem is reported with the place where it was found.
export function parseRig(text: string): RigResult {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (error) {
    return { ok: false, error: `rig: not JSON (${(error as Error).message})` };
  }
  const problem = checkRig(data);
  return problem ? { ok: false, error: `rig: ${problem}` } : { ok: true, rig: data as Rig };
}

function checkRig(data: unknown): string | null {
  if (typeof data !== 'object' || data === null) return 'not an object';
  const rig = data as Partial<Rig>;
  if (rig.signature !== RIG_SIGNATURE) return `signature is not "${RIG_SIGNATURE}"`;
  if (rig.version !== RIG_VERSION) return `version ${String(rig.version)} is not supported (expected ${RIG_VERSION})`;
  const canvas = rig.canvas;
  if (!canvas || !(canvas.width > 0) || !(canvas.height > 0) || !(canvas.pixelsPerUnit > 0)) {
    return 'canvas needs positive width, height and pixelsPerUnit';
  }
  if (!Array.isArray(rig.parameters) || !Array.isArray(rig.parts)) return 'parameters and parts must be arrays';
  if (!Array.isArray(rig.deformers) || !Array.isArray(rig.drawables)) return 'deformers and drawables must be arrays';
  const parameters = new Set<string>();
  for (const parameter of rig.parameters) {
    if (typeof parameter.id !== 'string' || !(parameter.min <= parameter.default && parameter.default <= parameter.max)) {
      return `parameter ${String(parameter.id)}: needs min <= default <= max`;
    }
    parameters.add(parameter.id);
  }
  const parts = new Set(rig.parts.map((part) => part.id));
  const deformers = new Map<string, Deformer>();
  for (const deformer of rig.deformers) {
    const where = `deformer ${String(deformer.id)}`;
    if (deformer.parent !== null && !deformers.has(deformer.parent)) return `${where}: parent must come before it`;
    const axesProblem = checkAxes(deformer.axes, deformer.forms, parameters);
    if (axesProblem) return `${where}: ${axesProblem}`;
    if (deformer.type === 'warp') {
      const points = (deformer.cols + 1) * (deformer.rows + 1) * 2;
      if (!(deformer.cols >= 1 && deformer.rows >= 1) || !isNumberArray(deformer.rect) || deformer.rect.length !== 4) {
        return `${where}: needs cols, rows >= 1 and a rect of four numbers`;
      }
      if (deformer.forms.some((form) => !isNumberArray(form.points) || form.points.length !== points)) {
        return `${where}: every form needs ${points} point coordinates`;
      }
    } else if (deformer.type === 'rotation') {
      if (!isNumberArray(deformer.pivot) || deformer.pivot.length !== 2) return `${where}: needs a pivot`;
    } else {
      return `${where}: unknown type ${String((deformer as { type: unknown }).type)}`;
    }
    deformers.set(deformer.id, deformer);
  }
  const drawables = new Set<string>();
  for (const drawable of rig.drawables) {
    const where = `drawable ${String(drawable.id)}`;
    if (!parts.has(drawable.part)) return `${where}: unknown part ${String(drawable.part)}`;
    if (drawable.parent !== null && !deformers.has(drawable.parent)) return `${where}: unknown parent ${drawable.parent}`;
    if (!isNumberArray(drawable.positions) || !isNumberArray(drawable.uvs) || drawable.positions.length !== drawable.uvs.length) {
      return `${where}: positions and uvs must be number arrays of equal length`;
    }
    const vertexCount = drawable.positions.length / 2;
    if (!isNumberArray(drawable.indices) || drawable.indices.length % 3 !== 0 || drawable.indices.some((i) => i >= vertexCount)) {
      return `${where}: indices must be triangles over its vertices`;
    }
    const axesProblem = checkAxes(drawable.axes, drawable.forms, parameters);
    if (axesProblem) return `${where}: ${axesProblem}`;
    if (drawable.forms.some((form) => form.positions !== undefined && (!isNumberArray(form.positions) || form.positions.length !== drawable.positions.length))) {
      return `${where}: a form's positions must match the rest positions in length`;
    }
    if (drawable.masks.some((mask) => !drawables.has(mask))) return `${where}: a mask must come before the drawable it clips`;
    drawables.add(drawable.id);
  }
  return null;
}

function checkAxes(axes: KeyAxis[], forms: unknown[], parameters: Set<string>): string | null {
  if (!Array.isArray(axes) || axes.length > 2) return 'keyforms span at most two parameters';
  for (const axis of axes) {
    if (!parameters.has(axis.parameter)) return `unknown parameter ${axis.parameter}`;
    if (!isNumberArray(axis.keys) || axis.keys.length === 0 || axis.keys.some((key, i) => i > 0 && key <= axis.keys[i - 1]!)) {
      return `keys of ${axis.parameter} must rise strictly`;
    }
  }
  if (!Array.isArray(forms) || forms.length !== formCount(axes)) return `needs ${formCount(axes)} forms`;
  return null;
}
