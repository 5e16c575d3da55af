// Parameter and part values of a live model, by id, kept within each parameter's range.
import type { RigModel } from '../character-core';

export class ModelParameters {
  private readonly saved: Float32Array;

  constructor(readonly model: RigModel) {
    this.saved = Float32Array.from(model.parameterValues);
  }

  index(id: string): number {
    return this.model.getParameterIndex(id);
  }

  get(id: string): number {
    const i = this.index(id);
    return i < 0 ? 0 : this.model.parameterValues[i]!;
  }

  // Moves the value toward `value` by `weight` (1: all the way); unknown ids are ignored.
  set(id: string, value: number, weight = 1): void {
    const i = this.index(id);
    if (i < 0) return;
    const current = this.model.parameterValues[i]!;
    this.store(i, weight === 1 ? value : current + (value - current) * weight);
  }

  add(id: string, value: number, weight = 1): void {
    const i = this.index(id);
    if (i >= 0) this.store(i, this.model.parameterValues[i]! + value * weight);
  }

  multiply(id: string, value: number, weight = 1): void {
    const i = this.index(id);
    if (i >= 0) this.store(i, this.model.parameterValues[i]! * (1 + (value - 1) * weight));
  }

  // Multiplies every drawable's opacity when drawn; motions may fade the whole model.
  modelOpacity = 1;

  getPartOpacity(id: string): number {
    const i = this.model.getPartIndex(id);
    return i < 0 ? 0 : this.model.partOpacities[i]!;
  }

  setPartOpacity(id: string, opacity: number): void {
    const i = this.model.getPartIndex(id);
    if (i >= 0) this.model.partOpacities[i] = Math.min(Math.max(opacity, 0), 1);
  }

  saveParameters(): void {
    this.saved.set(this.model.parameterValues);
  }

  loadParameters(): void {
    this.model.parameterValues.set(this.saved);
  }

  private store(i: number, value: number): void {
    const min = this.model.parameterMinimums[i]!;
    const max = this.model.parameterMaximums[i]!;
    this.model.parameterValues[i] = Math.min(Math.max(value, min), max);
  }
}
