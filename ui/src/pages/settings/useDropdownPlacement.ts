// Where an open list stands, as the kit's select places its list: below the field, 4 px away and
// as wide as the field, or above it when it does not fit below and fits above.
import { shallowRef, watch, type Ref } from 'vue';

const GAP = 4;

export interface DropdownPlacement {
  left: number;
  top: number;
  width: number;
  above: boolean;
}

// `shown` tells whether the list is drawn, `count` how many options it holds.
export function useDropdownPlacement(anchor: Ref<HTMLElement | null>, dropdown: Ref<HTMLElement | null>, shown: () => boolean, count: () => number) {
  const placement = shallowRef<DropdownPlacement | null>(null);

  function place(): void {
    if (!anchor.value || !dropdown.value) return;
    // Whole pixels, rounded down, as the kit's aligner reads the field's place.
    const box = anchor.value.getBoundingClientRect();
    const [left, top] = [Math.floor(box.left), Math.floor(box.top)];
    const bottom = top + anchor.value.offsetHeight;
    const height = dropdown.value.offsetHeight;
    const above = bottom + GAP + height > window.innerHeight && top - GAP - height >= 0;
    placement.value = {
      left: left + window.scrollX,
      top: (above ? top - GAP - height : bottom + GAP) + window.scrollY,
      width: anchor.value.offsetWidth,
      above,
    };
  }
  // After the list is drawn (its height is known), and again as its options change.
  watch([shown, count], ([isShown]) => isShown && place(), { flush: 'post' });
  return placement;
}
