// Hearing one event that the native core sends, while a component is mounted.
import { onBeforeUnmount, onMounted } from 'vue';
import { listen } from '../shell';

// Calls `handler` with the payload of each `event` the core sends while the calling component is
// mounted.
export function useCoreEvent<T = unknown>(event: string, handler: (payload: T) => void): void {
  let stop: (() => void) | null = null;
  let unmounted = false;
  onMounted(() => {
    void listen<T>(event, (message) => handler(message.payload)).then((remove) => {
      if (unmounted) remove();
      else stop = remove;
    });
  });
  onBeforeUnmount(() => {
    unmounted = true;
    stop?.();
  });
}
