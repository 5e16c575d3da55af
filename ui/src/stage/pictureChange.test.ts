import { describe, expect, it } from 'vitest';
import { PictureTracker, type PictureSource } from './pictureChange';
import { VISIBLE_PIXELS } from './framePacing';

// Two drawables of two vertices each, drawn at 100 screen pixels per model unit.
const PIXELS_PER_UNIT = 100;

function source(): PictureSource {
  return {
    parameterValues: new Float32Array([0]),
    parameterMinimums: new Float32Array([-1]),
    parameterMaximums: new Float32Array([1]),
    partOpacities: new Float32Array([1]),
    drawableVertexPositions: [new Float32Array([0, 0, 0.5, 0.5]), new Float32Array([0.1, 0.1, 0.2, 0.2])],
    drawableOpacities: new Float32Array([1, 0]),
  };
}

describe('PictureTracker', () => {
  it('draws the first picture whatever moved', () => {
    expect(new PictureTracker(source()).measure(0.1).visible).toBe(true);
  });

  it.each<[string, (model: PictureSource) => void, boolean]>([
    ['nothing moved', () => {}, false],
    ['a vertex moved 0.3 px', (m) => (m.drawableVertexPositions[0]![2] = 0.503), false],
    ['a vertex moved 0.6 px', (m) => (m.drawableVertexPositions[0]![3] = 0.506), true],
    ['a vertex moved 0.6 px the other way', (m) => (m.drawableVertexPositions[0]![0] = -0.006), true],
    ['a parameter changed but no shape moved (e.g. a hidden part)', (m) => (m.parameterValues[0] = 0.5), false],
    ['an unseen drawable moved far', (m) => (m.drawableVertexPositions[1]![0] = 0.9), false],
    ['an unseen drawable appears', (m) => (m.drawableOpacities[1] = 0.5), true],
    ['a drawable faded by 1 %', (m) => (m.drawableOpacities[0] = 0.99), false],
    ['a drawable faded by 5 %', (m) => (m.drawableOpacities[0] = 0.95), true],
  ])('after a drawn picture: %s → drawn again: %s', (_name, change, visible) => {
    const model = source();
    const tracker = new PictureTracker(model);
    tracker.measure(0.1);
    tracker.markDrawn(PIXELS_PER_UNIT);
    change(model);
    expect(tracker.measure(0.1).visible).toBe(visible);
  });

  it.each([
    ['awake', VISIBLE_PIXELS.awake, true],
    ['dozing', VISIBLE_PIXELS.dozing, false],
  ])('a vertex moved 0.6 px, %s → drawn again: %s', (_name, visiblePixels, visible) => {
    const model = source();
    const tracker = new PictureTracker(model);
    tracker.markDrawn(PIXELS_PER_UNIT);
    model.drawableVertexPositions[0]![3] = 0.506;
    expect(tracker.measure(0.1, visiblePixels).visible).toBe(visible);
  });

  it('adds up small steps against the last drawn picture, not the previous update', () => {
    const model = source();
    const tracker = new PictureTracker(model);
    tracker.markDrawn(PIXELS_PER_UNIT);
    const steps = [0.502, 0.504, 0.506].map((y) => {
      model.drawableVertexPositions[0]![3] = y;
      return tracker.measure(0.1).visible;
    });
    expect(steps).toEqual([false, false, true]);
  });

  it('measures how fast the shapes move since the last drawn picture', () => {
    const model = source();
    const tracker = new PictureTracker(model);
    tracker.markDrawn(PIXELS_PER_UNIT);
    const speeds = [0.502, 0.506].map((y) => {
      model.drawableVertexPositions[0]![3] = y;
      return tracker.measure(0.5).pixelsPerSecond;
    });
    tracker.markDrawn(PIXELS_PER_UNIT);
    model.drawableVertexPositions[0]![3] = 0.516;
    speeds.push(tracker.measure(0.5).pixelsPerSecond);
    expect(speeds.map((speed) => speed.toFixed(1))).toEqual(['0.4', '0.6', '2.0']);
  });

  it('measures speed from the parameters between updates', () => {
    const model = source();
    const tracker = new PictureTracker(model);
    model.parameterValues[0] = 0.2; // a tenth of the range
    expect(tracker.measure(0.1).changePerSecond).toBeCloseTo(1);
  });
});
