// The stage's view: which logical rectangle the screen shows, and how far it may zoom.
import { Matrix44 } from './matrix44';

export class ViewMatrix extends Matrix44 {
  screenLeft = -1;
  screenRight = 1;
  screenBottom = -1;
  screenTop = 1;
  maxScale = 2;
  minScale = 0.8;

  setScreenRect(left: number, right: number, bottom: number, top: number): void {
    this.screenLeft = left;
    this.screenRight = right;
    this.screenBottom = bottom;
    this.screenTop = top;
  }

  setMaxScale(value: number): void {
    this.maxScale = value;
  }

  setMinScale(value: number): void {
    this.minScale = value;
  }
}
