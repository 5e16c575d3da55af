import { describe, expect, it } from 'vitest';
import { validPort } from './port';

describe('port', () => {
  describe('validPort', () => {
    it.each([1, 8888, 65535])('accepts %d', (port) => {
      expect(validPort(port)).toBe(port);
    });

    it.each([undefined, null, 0, -1, 65536, 80.5, Number.NaN])('refuses %j', (port) => {
      expect(validPort(port)).toBeNull();
    });
  });
});
