import { describe, expect, it } from 'vitest';
import { effectScope, nextTick, ref } from 'vue';
import { useDropdownPlacement } from './useDropdownPlacement';

// An element at `top` (CSS pixels from the window's top) with the given height.
function element(top: number, height: number, left = 15.4, width = 149): HTMLElement {
  const node = document.createElement('div');
  node.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height }) as DOMRect;
  Object.defineProperty(node, 'offsetHeight', { value: Math.round(height) });
  Object.defineProperty(node, 'offsetWidth', { value: width });
  return node;
}

describe('useDropdownPlacement', () => {
  // The window is 800 px high; each row: the field's top, the list's height, where the list goes.
  it.each([
    ['below a field near the top', 146, 72, { top: 182, above: false }],
    ['above a field at the bottom, from its top rounded down', 747.91, 104, { top: 639, above: true }],
    ['below a field whose list fits neither way', 400, 500, { top: 436, above: false }],
    ['below a field whose list just fits', 600, 164, { top: 636, above: false }],
  ])('places the list %s', async (_, fieldTop, listHeight, expected) => {
    window.innerHeight = 800;
    const shown = ref(false);
    const scope = effectScope();
    const placement = scope.run(() => useDropdownPlacement(ref(element(fieldTop, 32)), ref(element(0, listHeight)), () => shown.value, () => 3))!;
    shown.value = true;
    await nextTick();
    expect(placement.value).toEqual({ left: 15, width: 149, ...expected });
    scope.stop();
  });
});
