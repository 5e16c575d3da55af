// A 4 × 4 matrix in GL's column-major order, used for 2D scale and translation only.

// The left factor of a product, copied so that the product can be written in place.
const factor = new Float32Array(16);

export class Matrix44 {
  readonly values = new Float32Array(16);

  constructor() {
    this.loadIdentity();
  }

  loadIdentity(): void {
    this.values.fill(0);
    this.values[0] = this.values[5] = this.values[10] = this.values[15] = 1;
  }

  setMatrix(values: ArrayLike<number>): void {
    const count = Math.min(values.length, 16);
    for (let i = 0; i < count; i += 1) this.values[i] = values[i]!;
  }

  getArray(): Float32Array {
    return this.values;
  }

  // this = this × other, so `other` applies to a point first.
  multiplyByMatrix(other: Matrix44): void {
    const a = factor;
    a.set(this.values);
    const b = other.values;
    for (let col = 0; col < 4; col += 1) {
      for (let row = 0; row < 4; row += 1) {
        let sum = 0;
        for (let k = 0; k < 4; k += 1) sum += a[k * 4 + row]! * b[col * 4 + k]!;
        this.values[col * 4 + row] = sum;
      }
    }
  }

  // Scales what this matrix produces (applies after it).
  scaleRelative(x: number, y: number): void {
    for (let col = 0; col < 4; col += 1) {
      this.values[col * 4] = this.values[col * 4]! * x;
      this.values[col * 4 + 1] = this.values[col * 4 + 1]! * y;
    }
  }

  scale(x: number, y: number): void {
    this.values[0] = x;
    this.values[5] = y;
  }

  translateRelative(x: number, y: number): void {
    this.values[12] = this.values[12]! + x;
    this.values[13] = this.values[13]! + y;
  }

  translate(x: number, y: number): void {
    this.values[12] = x;
    this.values[13] = y;
  }

  getScaleX(): number {
    return this.values[0]!;
  }

  getScaleY(): number {
    return this.values[5]!;
  }

  transformX(x: number): number {
    return this.values[0]! * x + this.values[12]!;
  }

  transformY(y: number): number {
    return this.values[5]! * y + this.values[13]!;
  }

  invertTransformX(x: number): number {
    return (x - this.values[12]!) / this.values[0]!;
  }

  invertTransformY(y: number): number {
    return (y - this.values[13]!) / this.values[5]!;
  }
}
