import { describe, expect, it } from 'vitest';
import { tinyRig } from '../character-kit/test-rig';
import { parseRig } from './rig-format';

describe('rig-format', () => {
  describe('parseRig', () => {
    it('reads a rig that is well formed', () => {
      expect(parseRig(JSON.stringify(tinyRig())).ok).toBe(true);
    });

    const broken = (change: (rig: Record<string, unknown>) => void): string => {
      const rig = tinyRig() as unknown as Record<string, unknown>;
      change(rig);
      return JSON.stringify(rig);
    };
    const drawable = (rig: Record<string, unknown>): Record<string, unknown> => (rig.drawables as Record<string, unknown>[])[0]!;

    it.each([
      ['not JSON', '{', 'not JSON'],
      ["another format's file", 'MOC3\u0000', 'not JSON'],
      ['a wrong signature', broken((r) => (r.signature = 'MOC3')), 'signature'],
      ['a version from the future', broken((r) => (r.version = 2)), 'version 2'],
      ['a default out of range', broken((r) => ((r.parameters as { default: number }[])[0]!.default = 5)), 'min <= default <= max'],
      ['an unknown parameter in the keys', broken((r) => ((drawable(r).axes as { parameter: string }[])[0]!.parameter = 'ParamB')), 'unknown parameter ParamB'],
      ['too few forms', broken((r) => (drawable(r).forms = [{ opacity: 1 }])), 'needs 2 forms'],
      ['an index past the vertices', broken((r) => (drawable(r).indices = [0, 1, 9])), 'indices'],
      ['a mask that comes later', broken((r) => (drawable(r).masks = ['D_Later'])), 'mask'],
      ['an unknown parent', broken((r) => (drawable(r).parent = 'Nowhere')), 'unknown parent'],
    ])('refuses %s', (_name, text, message) => {
      const parsed = parseRig(text);
      expect(parsed.ok).toBe(false);
      if (!parsed.ok) expect(parsed.error).toContain(message);
    });
  });
});
