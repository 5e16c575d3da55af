// Opens the link to the companion service's real-time channel, retrying until it is up.
import { invoke } from '../../shell';

export const WS_RETRY_MS = 2000;

// Calls "ws_connect" now and every WS_RETRY_MS after a failure until one succeeds. `afterFirst`
// runs once, after the first attempt whatever its outcome. The returned function stops retrying.
export function connectServiceLink(afterFirst: () => void): () => void {
  let stopped = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let first = true;

  const attempt = (): void => {
    invoke<unknown>('ws_connect')
      .then(
        () => console.log('智能体 WS 已连接'),
        (error: unknown) => {
          console.error('WS 连接失败:', error);
          if (!stopped) timer = setTimeout(attempt, WS_RETRY_MS);
        },
      )
      .finally(() => {
        if (first && !stopped) afterFirst();
        first = false;
      });
  };
  attempt();

  return () => {
    stopped = true;
    if (timer !== null) clearTimeout(timer);
  };
}
