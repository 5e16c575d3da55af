// How much a model's picture moved: its parameter values and part opacities compared with the
// previous update (speed) and with the last drawn picture (whether a new one is worth drawing).
import { largestChange, VISIBLE_CHANGE } from './framePacing';

export interface PictureChange {
  // The largest change since the previous update, as a share of its range per second.
  changePerSecond: number;
  // Whether the picture differs visibly from the last one drawn.
  visible: boolean;
}

export interface PictureSource {
  parameterValues: Float32Array;
  parameterMinimums: Float32Array;
  parameterMaximums: Float32Array;
  partOpacities: Float32Array;
}

export class PictureTracker {
  private readonly minimums: Float32Array;
  private readonly maximums: Float32Array;
  private readonly current: Float32Array;
  private readonly previous: Float32Array;
  private readonly drawn: Float32Array;
  private hasDrawn = false;

  constructor(private readonly source: PictureSource) {
    const parameters = source.parameterValues.length;
    const length = parameters + source.partOpacities.length;
    this.minimums = new Float32Array(length);
    this.maximums = new Float32Array(length).fill(1);
    this.minimums.set(source.parameterMinimums);
    this.maximums.set(source.parameterMaximums);
    this.current = new Float32Array(length);
    this.previous = new Float32Array(length);
    this.drawn = new Float32Array(length);
    this.read(this.previous);
  }

  // Call after each update of the model.
  measure(deltaSeconds: number): PictureChange {
    this.read(this.current);
    const sinceUpdate = largestChange(this.previous, this.current, this.minimums, this.maximums);
    this.previous.set(this.current);
    return {
      changePerSecond: deltaSeconds > 0 ? sinceUpdate / deltaSeconds : 0,
      visible: !this.hasDrawn || largestChange(this.drawn, this.current, this.minimums, this.maximums) >= VISIBLE_CHANGE,
    };
  }

  // The current picture is on screen.
  markDrawn(): void {
    this.drawn.set(this.current);
    this.hasDrawn = true;
  }

  private read(into: Float32Array): void {
    into.set(this.source.parameterValues);
    into.set(this.source.partOpacities, this.source.parameterValues.length);
  }
}
