// How much a model's picture moved: its parameter values and part opacities compared with the
// previous update (speed), and its drawn shapes compared with the last picture on screen, in
// screen pixels (whether a new picture is worth drawing, and how fast the shapes move).
import { largestChange, VISIBLE_OPACITY_CHANGE, VISIBLE_PIXELS } from './framePacing';

export interface PictureChange {
  // The largest change since the previous update, as a share of its range per second.
  changePerSecond: number;
  // Whether the picture differs visibly from the last one drawn.
  visible: boolean;
  // The largest shift of any shape since the last drawn picture, in screen pixels per second.
  pixelsPerSecond: number;
}

export interface PictureSource {
  parameterValues: Float32Array;
  parameterMinimums: Float32Array;
  parameterMaximums: Float32Array;
  partOpacities: Float32Array;
  // Model units, refreshed by each update of the model.
  drawableVertexPositions: Float32Array[];
  drawableOpacities: Float32Array;
}

export class PictureTracker {
  private readonly minimums: Float32Array;
  private readonly maximums: Float32Array;
  private readonly current: Float32Array;
  private readonly previous: Float32Array;
  private readonly drawnVertices: Float32Array[];
  private readonly drawnOpacities: Float32Array;
  // Screen pixels per model unit of the last drawn picture; null before the first.
  private pixelsPerUnit: number | null = null;
  private sinceDrawnSeconds = 0;

  constructor(private readonly source: PictureSource) {
    const parameters = source.parameterValues.length;
    const length = parameters + source.partOpacities.length;
    this.minimums = new Float32Array(length);
    this.maximums = new Float32Array(length).fill(1);
    this.minimums.set(source.parameterMinimums);
    this.maximums.set(source.parameterMaximums);
    this.current = new Float32Array(length);
    this.previous = new Float32Array(length);
    this.drawnVertices = source.drawableVertexPositions.map((positions) => new Float32Array(positions.length));
    this.drawnOpacities = new Float32Array(source.drawableOpacities.length);
    this.read(this.previous);
  }

  // Call after each update of the model; a picture counts as changed from `visiblePixels` on.
  measure(deltaSeconds: number, visiblePixels: number = VISIBLE_PIXELS.awake): PictureChange {
    this.read(this.current);
    const sinceUpdate = largestChange(this.previous, this.current, this.minimums, this.maximums);
    this.previous.set(this.current);
    const changePerSecond = deltaSeconds > 0 ? sinceUpdate / deltaSeconds : 0;
    this.sinceDrawnSeconds += deltaSeconds;
    if (this.pixelsPerUnit === null) return { changePerSecond, visible: true, pixelsPerSecond: 0 };
    const { faded, shift } = this.changeSinceDrawn();
    const shiftPixels = shift * this.pixelsPerUnit;
    return {
      changePerSecond,
      visible: faded || shiftPixels >= visiblePixels,
      pixelsPerSecond: this.sinceDrawnSeconds > 0 ? shiftPixels / this.sinceDrawnSeconds : 0,
    };
  }

  // The current picture is on screen, drawn at `pixelsPerUnit` screen pixels per model unit.
  markDrawn(pixelsPerUnit: number): void {
    this.source.drawableVertexPositions.forEach((positions, i) => this.drawnVertices[i]!.set(positions));
    this.drawnOpacities.set(this.source.drawableOpacities);
    this.pixelsPerUnit = pixelsPerUnit;
    this.sinceDrawnSeconds = 0;
  }

  // Whether a seen drawable faded visibly, and the largest shift of a seen drawable's vertex, in
  // model units.
  private changeSinceDrawn(): { faded: boolean; shift: number } {
    const { drawableOpacities, drawableVertexPositions } = this.source;
    let faded = false;
    let shift = 0;
    for (let d = 0; d < drawableOpacities.length; d += 1) {
      const opacity = drawableOpacities[d]!;
      const drawnOpacity = this.drawnOpacities[d]!;
      if (Math.abs(opacity - drawnOpacity) >= VISIBLE_OPACITY_CHANGE) faded = true;
      if (opacity < VISIBLE_OPACITY_CHANGE && drawnOpacity < VISIBLE_OPACITY_CHANGE) continue; // unseen either way
      const positions = drawableVertexPositions[d]!;
      const drawn = this.drawnVertices[d]!;
      for (let i = 0; i < positions.length; i += 1) shift = Math.max(shift, Math.abs(positions[i]! - drawn[i]!));
    }
    return { faded, shift };
  }

  private read(into: Float32Array): void {
    into.set(this.source.parameterValues);
    into.set(this.source.partOpacities, this.source.parameterValues.length);
  }
}
