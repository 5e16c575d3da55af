// The page's side of the core's link to the companion service. The core opens and reopens the
// link by itself; the page only listens: to the service's events ("ws-event", sent to the
// character window) and to the link's state ("ws-link", sent to every window).
import { onBeforeUnmount, onMounted, ref, type Ref } from 'vue';
import { invoke, listen } from '../../shell';
import { handleServiceEvent, type ServiceEventHooks, type WSEvent } from './serviceEvents';

export const SERVICE_EVENT = 'ws-event';
export const LINK_STATE_EVENT = 'ws-link';
// The link is down for a moment at every start of the service; only a longer gap is shown.
export const NOTICE_DELAY_MS = 3000;

export interface LinkState {
  connected: boolean;
  // The service ended and the core will not restart it by itself: someone has to start it.
  stopped?: boolean;
}

// Hands every service event to `hooks` while the component is mounted. `down` turns true once the
// link has been down for NOTICE_DELAY_MS and false as soon as it is up again; `stopped` is true
// from the core's word that the service stays stopped until the link is up again.
export function useServiceLink(hooks: ServiceEventHooks): { down: Ref<boolean>; stopped: Ref<boolean> } {
  const down = ref(false);
  const stopped = ref(false);
  let noticeTimer: ReturnType<typeof setTimeout> | null = null;
  let announced = false; // an announcement is newer than the answer to the first question
  let unmounted = false;
  const stops: (() => void)[] = [];

  const show = (connected: boolean): void => {
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    noticeTimer = null;
    if (connected) down.value = false;
    else if (!down.value) noticeTimer = setTimeout(() => (down.value = true), NOTICE_DELAY_MS);
  };

  const keep = (stop: () => void): void => {
    if (unmounted) stop();
    else stops.push(stop);
  };

  onMounted(() => {
    void listen<WSEvent>(SERVICE_EVENT, (message) => handleServiceEvent(message.payload ?? {}, hooks)).then(keep);
    void listen<LinkState>(LINK_STATE_EVENT, (message) => {
      announced = true;
      const connected = message.payload?.connected === true;
      stopped.value = !connected && message.payload?.stopped === true;
      show(connected);
    }).then(keep);
    invoke<boolean>('ws_is_connected').then(
      (connected) => announced || show(connected === true),
      () => announced || show(false),
    );
  });

  onBeforeUnmount(() => {
    unmounted = true;
    if (noticeTimer !== null) clearTimeout(noticeTimer);
    for (const stop of stops.splice(0)) stop();
  });

  return { down, stopped };
}
