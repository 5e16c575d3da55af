// Places a model's canvas (in model units) on the stage: size and position from the layout.
import { Matrix44 } from './matrix44';

export class ModelMatrix extends Matrix44 {
  constructor(
    private readonly width: number,
    private readonly height: number,
  ) {
    super();
    this.setHeight(2);
  }

  setWidth(w: number): void {
    const s = w / this.width;
    this.scale(s, s);
  }

  setHeight(h: number): void {
    const s = h / this.height;
    this.scale(s, s);
  }

  setCenterPosition(x: number, y: number): void {
    this.translate(x, y);
  }

  top(y: number): void {
    this.translate(this.values[12]!, y - (this.height * this.getScaleY()) / 2);
  }

  bottom(y: number): void {
    this.translate(this.values[12]!, y + (this.height * this.getScaleY()) / 2);
  }

  left(x: number): void {
    this.translate(x + (this.width * this.getScaleX()) / 2, this.values[13]!);
  }

  right(x: number): void {
    this.translate(x - (this.width * this.getScaleX()) / 2, this.values[13]!);
  }

  // Applies a model3.json "Layout": Width/Height first, then the position keys.
  setupFromLayout(layout: Readonly<Record<string, number>>): void {
    if (layout.Width !== undefined) this.setWidth(layout.Width);
    if (layout.Height !== undefined) this.setHeight(layout.Height);
    const x = this.values[12]!;
    const y = this.values[13]!;
    this.translate(layout.CenterX ?? layout.X ?? x, layout.CenterY ?? layout.Y ?? y);
    if (layout.Top !== undefined) this.top(layout.Top);
    if (layout.Bottom !== undefined) this.bottom(layout.Bottom);
    if (layout.Left !== undefined) this.left(layout.Left);
    if (layout.Right !== undefined) this.right(layout.Right);
  }
}
