import { beforeEach, describe, expect, it } from 'vitest';
import { characterCore } from '../character-core';
import { Motion } from './motion';
import { INVALID_MOTION_HANDLE, MotionManager } from './motion-manager';
import { ModelParameters } from './model-parameters';
import { tinyRig } from './test-rig';

function motionOf(duration: number, curves: object[]): Motion {
  const parsed = Motion.parse(JSON.stringify({ Meta: { Duration: duration, FadeInTime: 0, FadeOutTime: 0 }, Curves: curves }));
  if (!parsed.ok) throw new Error(parsed.error);
  return parsed.value;
}

function constantMotion(value: number, duration: number): Motion {
  return motionOf(duration, [{ Target: 'Parameter', Id: 'ParamA', Segments: [0, value, 0, duration, value] }]);
}

describe('MotionManager', () => {
  let params: ModelParameters;
  let manager: MotionManager;
  beforeEach(() => {
    params = new ModelParameters(new characterCore.RigModel(tinyRig()));
    manager = new MotionManager();
  });

  describe('reserveMotion', () => {
    it.each([
      ['a higher priority than what plays', 1, 2, true],
      ['the same priority as what plays', 2, 2, false],
      ['a lower priority than what plays', 3, 2, false],
    ])('accepts %s: %s', (_name, playing, asked, accepted) => {
      manager.startMotionPriority(constantMotion(0.5, 1), playing);
      expect(manager.reserveMotion(asked)).toBe(accepted);
    });

    it('refuses a second reservation of the same priority until the first starts', () => {
      expect(manager.reserveMotion(2)).toBe(true);
      expect(manager.reserveMotion(2)).toBe(false);
      manager.startMotionPriority(constantMotion(0.5, 1), 2);
      expect(manager.getReservePriority()).toBe(0);
    });
  });

  it('lets a new motion take over and drops back to no priority when all have finished', () => {
    manager.startMotionPriority(constantMotion(0.2, 5), 1);
    manager.updateMotion(params, 0.1);
    expect(params.get('ParamA')).toBeCloseTo(0.2);
    manager.startMotionPriority(constantMotion(0.9, 1), 2);
    manager.updateMotion(params, 0.1);
    expect(params.get('ParamA')).toBeCloseTo(0.9);
    expect(manager.getCurrentPriority()).toBe(2);
    manager.updateMotion(params, 1);
    expect(manager.isFinished()).toBe(true);
    expect(manager.getCurrentPriority()).toBe(0);
  });

  it('calls the finished handler once, after the motion ends', () => {
    const finished: Motion[] = [];
    const motion = constantMotion(0.5, 1);
    manager.startMotionPriority(motion, 2, (m) => finished.push(m));
    manager.updateMotion(params, 0.5);
    expect(finished).toEqual([]);
    manager.updateMotion(params, 0.6);
    manager.updateMotion(params, 0.6);
    expect(finished).toEqual([motion]);
  });

  // The stage asks for a frame in time for a blink that a playing motion carries in its curve.
  describe('secondsUntilBlinkMoves', () => {
    // Open until 1 s, shut at 1.1 s, open again at 1.25 s.
    const blinking = () => motionOf(2, [{ Target: 'Model', Id: 'EyeBlink', Segments: [0, 1, 0, 1, 1, 0, 1.1, 0, 0, 1.25, 1] }]);
    it.each<[string, () => Motion, number, number | null]>([
      ['the blink 0.1 s ahead: due then', blinking, 0.9, 0.1],
      ['the blink under way: due now', blinking, 1.05, 0],
      ['further than the horizon: nothing due', blinking, 0.5, null],
      ['no blink curve: nothing due', () => constantMotion(0.5, 2), 0.9, null],
    ])('%s', (_name, motion, at, due) => {
      manager.startMotionPriority(motion(), 1);
      manager.updateMotion(params, at);
      const found = manager.secondsUntilBlinkMoves(0.15);
      if (due === null) expect(found).toBeNull();
      else expect(found).toBeCloseTo(due, 2);
    });
  });

  it('has no handle to give when nothing starts', () => {
    expect(INVALID_MOTION_HANDLE).toBeLessThan(0);
  });
});
