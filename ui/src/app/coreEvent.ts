// Hearing one event that the native core sends to every page, while a component is mounted.
import { onBeforeUnmount, onMounted } from 'vue';
import { listen } from '../shell';

// Calls `handler` with each `event` the core sends while the calling component is mounted.
export function useCoreEvent(event: string, handler: () => void): void {
  let stop: (() => void) | null = null;
  let unmounted = false;
  onMounted(() => {
    void listen(event, handler).then((remove) => {
      if (unmounted) remove();
      else stop = remove;
    });
  });
  onBeforeUnmount(() => {
    unmounted = true;
    stop?.();
  });
}
