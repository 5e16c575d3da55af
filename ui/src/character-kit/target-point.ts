// The point the face turns to: follows the dragged pointer with limited speed and acceleration,
// so the head eases into a turn and settles instead of snapping.
const MAX_SPEED = 4; // units per second; crossing -1..1 takes at least half a second
const TIME_TO_MAX_SPEED = 0.15;

export class TargetPoint {
  private x = 0;
  private y = 0;
  private vx = 0;
  private vy = 0;
  private targetX = 0;
  private targetY = 0;

  set(x: number, y: number): void {
    this.targetX = x;
    this.targetY = y;
  }

  getX(): number {
    return this.x;
  }

  getY(): number {
    return this.y;
  }

  // Whether the point still travels toward its target.
  isMoving(): boolean {
    return this.vx !== 0 || this.vy !== 0 || Math.hypot(this.targetX - this.x, this.targetY - this.y) >= 1e-4;
  }

  update(delta: number): void {
    if (delta <= 0) return;
    const dx = this.targetX - this.x;
    const dy = this.targetY - this.y;
    const distance = Math.hypot(dx, dy);
    if (distance < 1e-4) {
      this.vx = this.vy = 0;
      return;
    }
    const maxStep = MAX_SPEED * delta;
    const maxChange = (MAX_SPEED / TIME_TO_MAX_SPEED) * delta * delta;
    // Speed wanted now: full speed far away, slowing so that it stops at the target.
    const brakingSpeed = Math.sqrt(2 * (MAX_SPEED / TIME_TO_MAX_SPEED) * distance) * delta;
    const wanted = Math.min(maxStep, brakingSpeed, distance);
    let ax = (dx / distance) * wanted - this.vx;
    let ay = (dy / distance) * wanted - this.vy;
    const change = Math.hypot(ax, ay);
    if (change > maxChange) {
      ax *= maxChange / change;
      ay *= maxChange / change;
    }
    this.vx += ax;
    this.vy += ay;
    this.x += this.vx;
    this.y += this.vy;
  }
}
