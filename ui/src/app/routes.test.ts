import { describe, expect, it } from 'vitest';
import { routeOfView } from './routes';

describe('routes', () => {
  describe('routeOfView', () => {
    it.each([
      ['live2d', '/'],
      ['setting', '/setting'],
      ['note', '/note'],
      ['note-management', '/note-management'],
      ['agent', '/agent'],
      ['home', '/home'],
      ['about', '/about'],
    ])('view %s shows %s', (view, route) => {
      expect(routeOfView(view)).toBe(route);
    });

    it.each([null, '', 'settings', 'toString', '__proto__', 'SETTING'])('%s is no view', (view) => {
      expect(routeOfView(view)).toBeNull();
    });
  });
});
