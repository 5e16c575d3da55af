// The stage's view: which logical rectangle the screen shows.
import { Matrix44 } from './matrix44';

export class ViewMatrix extends Matrix44 {
  screenLeft = -1;
  screenRight = 1;
  screenBottom = -1;
  screenTop = 1;

  setScreenRect(left: number, right: number, bottom: number, top: number): void {
    this.screenLeft = left;
    this.screenRight = right;
    this.screenBottom = bottom;
    this.screenTop = top;
  }
}
