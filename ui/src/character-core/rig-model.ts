// One live instance of a rig: parameter and part values in, drawable meshes, opacities and
// draw order out. `update()` is the only place that computes.
import { rotatePoint, warpPoint } from './deformers';
import { FormWeights, formWeights } from './keyforms';
import type { Deformer, Drawable, Rig } from './rig-format';

interface LiveDeformer {
  source: Deformer;
  parent: number; // index into the deformer list, -1 for none
  lattice: Float32Array; // warp: blended lattice; rotation: angle, x, y, scale
}

export class RigModel {
  readonly canvasWidth: number;
  readonly canvasHeight: number;
  readonly pixelsPerUnit: number;

  readonly parameterIds: string[];
  readonly parameterMinimums: Float32Array;
  readonly parameterMaximums: Float32Array;
  readonly parameterDefaults: Float32Array;
  readonly parameterValues: Float32Array;

  readonly partIds: string[];
  readonly partOpacities: Float32Array;

  readonly drawableIds: string[];
  readonly drawableTextureIndices: Int32Array;
  readonly drawableIndices: Uint16Array[];
  readonly drawableUvs: Float32Array[];
  // Vertex positions in model units (origin at the canvas centre, y up), refreshed by update().
  readonly drawableVertexPositions: Float32Array[];
  readonly drawableOpacities: Float32Array;
  readonly drawableMasks: number[][];
  readonly renderOrder: Int32Array; // drawable indices, back to front

  private readonly rig: Rig;
  private readonly parameterIndex = new Map<string, number>();
  private readonly deformers: LiveDeformer[];
  private readonly drawableParents: Int32Array;
  private readonly drawableParts: Int32Array;
  private readonly scratch: Float32Array;
  private readonly blend: FormWeights;

  constructor(rig: Rig) {
    this.rig = rig;
    this.canvasWidth = rig.canvas.width;
    this.canvasHeight = rig.canvas.height;
    this.pixelsPerUnit = rig.canvas.pixelsPerUnit;
    this.parameterIds = rig.parameters.map((p) => p.id);
    this.parameterIds.forEach((id, i) => this.parameterIndex.set(id, i));
    this.parameterMinimums = Float32Array.from(rig.parameters, (p) => p.min);
    this.parameterMaximums = Float32Array.from(rig.parameters, (p) => p.max);
    this.parameterDefaults = Float32Array.from(rig.parameters, (p) => p.default);
    this.parameterValues = Float32Array.from(this.parameterDefaults);
    this.partIds = rig.parts.map((p) => p.id);
    this.partOpacities = Float32Array.from(rig.parts, (p) => p.opacity);

    const deformerIndex = new Map<string, number>();
    this.deformers = rig.deformers.map((source, i) => {
      deformerIndex.set(source.id, i);
      const size = source.type === 'warp' ? (source.cols + 1) * (source.rows + 1) * 2 : 4;
      return { source, parent: source.parent === null ? -1 : deformerIndex.get(source.parent)!, lattice: new Float32Array(size) };
    });
    const drawables = rig.drawables;
    const drawableIndex = new Map(drawables.map((d, i) => [d.id, i]));
    const partIndex = new Map(this.partIds.map((id, i) => [id, i]));
    this.drawableIds = drawables.map((d) => d.id);
    this.drawableTextureIndices = Int32Array.from(drawables, (d) => d.texture);
    this.drawableIndices = drawables.map((d) => Uint16Array.from(d.indices));
    this.drawableUvs = drawables.map((d) => Float32Array.from(d.uvs));
    this.drawableVertexPositions = drawables.map((d) => new Float32Array(d.positions.length));
    this.drawableOpacities = new Float32Array(drawables.length);
    this.drawableMasks = drawables.map((d) => d.masks.map((id) => drawableIndex.get(id)!));
    this.drawableParents = Int32Array.from(drawables, (d) => (d.parent === null ? -1 : deformerIndex.get(d.parent)!));
    this.drawableParts = Int32Array.from(drawables, (d) => partIndex.get(d.part)!);
    this.renderOrder = Int32Array.from(drawables.map((_, i) => i).sort((a, b) => drawables[a]!.order - drawables[b]!.order));
    this.scratch = new Float32Array(Math.max(0, ...drawables.map((d) => d.positions.length)));
    this.blend = new FormWeights(Math.max(0, ...rig.deformers.map((d) => d.axes.length), ...drawables.map((d) => d.axes.length)));
    this.update();
  }

  getParameterIndex(id: string): number {
    return this.parameterIndex.get(id) ?? -1;
  }

  getPartIndex(id: string): number {
    return this.partIds.indexOf(id);
  }

  getDrawableIndex(id: string): number {
    return this.drawableIds.indexOf(id);
  }

  update(): void {
    const valueOf = (id: string): number => this.parameterValues[this.parameterIndex.get(id)!]!;
    for (const deformer of this.deformers) this.blendDeformer(deformer, valueOf);
    const drawables = this.rig.drawables;
    for (let i = 0; i < drawables.length; i += 1) this.updateDrawable(drawables[i]!, i, valueOf);
  }

  private blendDeformer(deformer: LiveDeformer, valueOf: (id: string) => number): void {
    const out = deformer.lattice;
    out.fill(0);
    const source = deformer.source;
    const { forms, weights, count } = formWeights(source.axes, valueOf, this.blend);
    for (let k = 0; k < count; k += 1) {
      const form = forms[k]!;
      const weight = weights[k]!;
      if (source.type === 'warp') {
        const points = source.forms[form]!.points;
        for (let i = 0; i < out.length; i += 1) out[i] = out[i]! + points[i]! * weight;
      } else {
        const f = source.forms[form]!;
        out[0] = out[0]! + f.angle * weight;
        out[1] = out[1]! + f.x * weight;
        out[2] = out[2]! + f.y * weight;
        out[3] = out[3]! + f.scale * weight;
      }
    }
  }

  private updateDrawable(drawable: Drawable, index: number, valueOf: (id: string) => number): void {
    const points = this.scratch;
    const count = drawable.positions.length;
    points.fill(0, 0, count);
    let opacity = 0;
    const { forms, weights, count: formCount } = formWeights(drawable.axes, valueOf, this.blend);
    for (let k = 0; k < formCount; k += 1) {
      const f = drawable.forms[forms[k]!]!;
      const weight = weights[k]!;
      const positions = f.positions ?? drawable.positions;
      for (let i = 0; i < count; i += 1) points[i] = points[i]! + positions[i]! * weight;
      opacity += f.opacity * weight;
    }
    for (let deformer = this.drawableParents[index]!; deformer >= 0; deformer = this.deformers[deformer]!.parent) {
      this.applyDeformer(this.deformers[deformer]!, points, count);
    }
    const out = this.drawableVertexPositions[index]!;
    const { width, height } = this.rig.canvas;
    const unit = 1 / this.pixelsPerUnit;
    for (let i = 0; i < count; i += 2) {
      out[i] = (points[i]! - width / 2) * unit;
      out[i + 1] = (height / 2 - points[i + 1]!) * unit;
    }
    this.drawableOpacities[index] = opacity * this.partOpacities[this.drawableParts[index]!]!;
  }

  private applyDeformer(deformer: LiveDeformer, points: Float32Array, count: number): void {
    const source = deformer.source;
    const l = deformer.lattice;
    for (let i = 0; i < count; i += 2) {
      if (source.type === 'warp') {
        warpPoint(source.rect, source.cols, source.rows, l, points[i]!, points[i + 1]!, points, i);
      } else {
        rotatePoint(source.pivot[0], source.pivot[1], l[0]!, l[1]!, l[2]!, l[3]!, points[i]!, points[i + 1]!, points, i);
      }
    }
  }
}
