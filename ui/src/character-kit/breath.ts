// Breathing: each listed parameter swings as a sine around an offset, added onto the frame's value.
import type { ModelParameters } from './model-parameters';

export interface BreathParameter {
  parameterId: string;
  offset: number;
  peak: number;
  cycle: number; // seconds
  weight: number;
}

export class Breath {
  private time = 0;

  constructor(private readonly parameters: BreathParameter[]) {}

  // amplitude: a share of each swing's peak.
  updateParameters(params: ModelParameters, delta: number, amplitude = 1): void {
    this.time += delta;
    for (const p of this.parameters) {
      const phase = (this.time * 2 * Math.PI) / p.cycle;
      params.add(p.parameterId, p.offset + p.peak * amplitude * Math.sin(phase), p.weight);
    }
  }
}
