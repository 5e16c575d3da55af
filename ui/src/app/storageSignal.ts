// Signals between windows through local storage: a write in one window raises a "storage" event
// in every other window of the application.
import { onBeforeUnmount, onMounted } from 'vue';

// Calls `handler` with the new value each time another window writes `key`, while the calling
// component is mounted.
export function useStorageSignal(key: string, handler: (value: string | null) => void): void {
  const listener = (event: StorageEvent): void => {
    if (event.key === key) handler(event.newValue);
  };
  onMounted(() => window.addEventListener('storage', listener));
  onBeforeUnmount(() => window.removeEventListener('storage', listener));
}
