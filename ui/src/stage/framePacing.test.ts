import { describe, expect, it } from 'vitest';
import { createPacer, FRAME_INTERVAL_MS, largestChange, planFrames, sleepDelayMs, type StageSignals } from './framePacing';

const MINUTE = 60_000;
const idle: StageSignals = { visible: true, animating: false, changePerSecond: 0.5, pixelsPerSecond: 1, fastDueMs: null, quietMs: 1000, sleepDelayMs: 5 * MINUTE };

describe('framePacing', () => {
  describe('planFrames', () => {
    it.each<[string, Partial<StageSignals>, string, boolean, number | null]>([
      ['idle: breath and sway at the reduced rate', {}, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['a motion, fade, drag or speech: every display frame', { animating: true }, 'moving', false, 0],
      ['a fast parameter change (an idle motion\'s quick move): half the display rate', { changePerSecond: 10 }, 'quick', false, FRAME_INTERVAL_MS.quick],
      ['a blink under way: half the display rate', { fastDueMs: 0, changePerSecond: 10 }, 'quick', false, FRAME_INTERVAL_MS.quick],
      ['a blink during a motion: the motion decides', { fastDueMs: 0, animating: true }, 'moving', false, 0],
      ['the breath at its fastest stays idle', { changePerSecond: 1 }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['nothing changes at all: still the idle rate, frames are skipped', { changePerSecond: 0 }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['a blink due sooner than the next idle frame: the next frame comes when it begins', { fastDueMs: 30 }, 'idle', false, 30],
      ['a blink due later: the idle rate', { fastDueMs: 2000 }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['hidden: no frames', { visible: false }, 'hidden', false, null],
      ['hidden while animating: no frames', { visible: false, animating: true }, 'hidden', false, null],
      ['just before the delay: awake', { quietMs: 5 * MINUTE - 1 }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['at the delay: asleep, a few frames a second', { quietMs: 5 * MINUTE }, 'asleep', true, FRAME_INTERVAL_MS.asleep],
      ['dozing off (eyes closing): asleep, every display frame', { quietMs: 5 * MINUTE, animating: true }, 'moving', true, 0],
      ['dozed off, ears, hair and tail still swinging: the idle rate', { quietMs: 5 * MINUTE, pixelsPerSecond: 10 }, 'settling', true, FRAME_INTERVAL_MS.idle],
      ['awake, shapes moving as fast: the idle rate', { pixelsPerSecond: 10 }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['the tail swinging at 48 px a second: a frame each 3 px', { pixelsPerSecond: 48 }, 'idle', false, 62.5],
      ['a hand raised by a slow parameter, 600 px a second: no sooner than the quick rate', { pixelsPerSecond: 600 }, 'idle', false, FRAME_INTERVAL_MS.quick],
      ['dozed off, a chain still swinging fast: a frame each 3 px', { quietMs: 5 * MINUTE, pixelsPerSecond: 60 }, 'settling', true, 50],
      ['a blink due before the next step: the blink decides', { pixelsPerSecond: 48, fastDueMs: 20 }, 'idle', false, 20],
      ['asleep and hidden: no frames, still asleep', { quietMs: 6 * MINUTE, visible: false }, 'hidden', true, null],
      ['"never": awake after hours', { quietMs: 600 * MINUTE, sleepDelayMs: null }, 'idle', false, FRAME_INTERVAL_MS.idle],
      ['a short delay from the settings', { quietMs: 2000, sleepDelayMs: 2000 }, 'asleep', true, FRAME_INTERVAL_MS.asleep],
    ])('%s', (_name, change, mode, asleep, intervalMs) => {
      expect(planFrames({ ...idle, ...change })).toEqual({ mode, asleep, intervalMs });
    });

    it('draws at most a few frames a second asleep and well below the display rate idle', () => {
      expect(1000 / FRAME_INTERVAL_MS.asleep).toBeLessThanOrEqual(5);
      expect(1000 / FRAME_INTERVAL_MS.idle).toBeLessThanOrEqual(30);
    });
  });

  describe('createPacer', () => {
    // A day in the life with a two-second delay: [what happens, at ms, asleep afterwards].
    const still = { visible: true, animating: false, changePerSecond: 0.5, pixelsPerSecond: 1, fastDueMs: null };
    const day: [string, number, boolean][] = [
      ['start', 0, false],
      ['left alone', 1999, false],
      ['dozes off', 2000, true],
      ['keeps dozing while hidden', 9000, true],
      ['wake: pointer over the character', 9000, false],
      ['awake shortly after', 10500, false],
      ['dozes off again', 11000, true],
      ['wake: an older signal does not move the clock back', 11000, true],
      ['delay set to never', 11000, false],
      ['delay set to one minute', 11000, false],
      ['a minute after the last wake', 69000, true],
    ];
    it('dozes after the delay of quiet, wakes on a signal and follows a changed delay', () => {
      const pacer = createPacer(2000, 0);
      const seen = day.map(([what, at]) => {
        if (what === 'wake: pointer over the character') pacer.wake(at);
        if (what.startsWith('wake: an older')) pacer.wake(5000);
        if (what === 'delay set to never') pacer.setSleepDelay(null);
        if (what === 'delay set to one minute') pacer.setSleepDelay(60_000);
        const visible = what !== 'keeps dozing while hidden';
        return [what, at, pacer.plan(at, { ...still, visible }).asleep];
      });
      expect(seen).toEqual(day);
    });
  });

  describe('sleepDelayMs', () => {
    it.each([
      ['an older record without the field: five minutes', undefined, 300_000],
      ['null: five minutes', null, 300_000],
      ['0: never', 0, null],
      ['two seconds', 2, 2000],
      ['one hour', 3600, 3_600_000],
    ])('%s', (_name, stored, expected) => {
      expect(sleepDelayMs(stored)).toBe(expected);
    });
  });

  describe('largestChange', () => {
    const min = [-30, 0, 0];
    const max = [30, 1, 0];
    it.each([
      ['unchanged', [0, 0.5, 0], [0, 0.5, 0], 0],
      ['an angle by 6 of 60', [0, 0.5, 0], [6, 0.5, 0], 0.1],
      ['the eye fully closing', [0, 1, 0], [0, 0, 0], 1],
      ['a value of a zero-width range is ignored', [0, 0.5, 0], [0, 0.5, 5], 0],
    ])('%s', (_name, previous, current, expected) => {
      expect(largestChange(previous, current, min, max)).toBeCloseTo(expected);
    });
  });
});
