// The open list of a select or an autocomplete, played as the kit's select plays it: which option
// is active, how the keys and the pointer open, move through and pick from the list.
import { computed, ref, watch } from 'vue';

export interface SelectOption {
  value: string;
  label?: string;
}

// Keys that leave the list as it is; any other key pressed in the field opens it.
const KEYS_THAT_KEEP_CLOSED = new Set([
  'Escape', 'Shift', 'Backspace', 'Tab', 'Alt', 'Control', 'Meta', 'OS', 'CapsLock', 'ContextMenu', ';', '=',
  ...Array.from({ length: 12 }, (_, index) => `F${index + 1}`),
]);

// `typed`: an autocomplete, whose field takes text (Enter may submit the form while the list is
// closed, and the first suggestion is active); otherwise a select, whose active option starts at
// the chosen one.
export function useOptionList(options: () => readonly SelectOption[], chosen: () => string | undefined, pick: (value: string) => void, typed: boolean) {
  const open = ref(false);
  // As in the kit, the first option counts as active until the list opens.
  const active = ref(0);
  const shown = computed(() => open.value && options().length > 0);

  const firstActive = () => {
    const index = typed ? -1 : options().findIndex((option) => option.value === chosen());
    return index === -1 ? (options().length ? 0 : -1) : index;
  };
  watch(open, (isOpen) => {
    if (isOpen) active.value = firstActive();
  });
  // As the list changes under typing, its first suggestion becomes the active one again.
  watch(() => options().length, () => (active.value = options().length ? 0 : -1));

  function choose(index: number): void {
    const option = options()[index];
    if (option) pick(option.value);
    open.value = false;
  }

  function onKeydown(event: KeyboardEvent): void {
    const { key } = event;
    if (key === 'ArrowUp' || key === 'ArrowDown') event.preventDefault();
    if (key === 'Enter' && !typed) event.preventDefault();
    if (!open.value) {
      if (!KEYS_THAT_KEEP_CLOSED.has(key)) open.value = true;
      return;
    }
    const count = options().length;
    if ((key === 'ArrowUp' || key === 'ArrowDown') && count) {
      active.value = (active.value + (key === 'ArrowDown' ? 1 : -1) + count) % count;
    } else if (key === 'Enter') {
      if (shown.value) event.preventDefault();
      choose(active.value);
    } else if (key === 'Escape') {
      event.stopPropagation();
      open.value = false;
    }
  }

  return { open, shown, active, choose, onKeydown };
}
