// The memory panel's state: the listed items for the current search, the learning switch, and the
// operations that change them. Every failure is handed to `onError` with what was being done.
import { onMounted, onUnmounted, ref, watch } from 'vue';
import { memoryApi, type MemoryChanges, type MemoryItem } from '../../app/memoryApi';

export const LIST_LIMIT = 200;
const SEARCH_DELAY_MS = 250; // typing a word searches once, not once per key
// The window opens with the application, often before the service is up: keep trying until it is,
// less and less often (a service the user stopped may stay stopped for hours).
export const RETRY_MS = 3000;
const RETRY_MAX_MS = 60000;

export function useMemories(onError: (doing: string, error: unknown) => void) {
  const items = ref<MemoryItem[]>([]);
  const query = ref('');
  const enabled = ref(true);
  const loading = ref(false);
  const unreachable = ref(false);
  let searchTimer: ReturnType<typeof setTimeout> | undefined;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let retryMs = RETRY_MS;

  async function loadSwitch(): Promise<void> {
    try {
      enabled.value = (await memoryApi.settings()).enabled;
    } catch (error) {
      console.error('读取记忆设置失败:', error);
    }
  }

  async function reload(): Promise<void> {
    clearTimeout(retryTimer);
    loading.value = true;
    try {
      items.value = await memoryApi.list(query.value.trim(), LIST_LIMIT);
      if (unreachable.value) await loadSwitch();
      unreachable.value = false;
      retryMs = RETRY_MS;
    } catch (error) {
      if (!unreachable.value) console.error('读取记忆失败:', error);
      unreachable.value = true;
      retryTimer = setTimeout(() => void reload(), retryMs);
      retryMs = Math.min(retryMs * 2, RETRY_MAX_MS);
    } finally {
      loading.value = false;
    }
  }

  // Runs `change`, then lists again; resolves true when the change went through.
  async function changing(doing: string, change: () => Promise<unknown>): Promise<boolean> {
    try {
      await change();
    } catch (error) {
      onError(doing, error);
      return false;
    }
    await reload();
    return true;
  }

  watch(query, () => {
    clearTimeout(searchTimer);
    searchTimer = setTimeout(() => void reload(), SEARCH_DELAY_MS);
  });

  onMounted(async () => {
    await reload();
    if (!unreachable.value) await loadSwitch();
  });
  onUnmounted(() => {
    clearTimeout(searchTimer);
    clearTimeout(retryTimer);
  });

  return {
    items,
    query,
    enabled,
    loading,
    unreachable,
    reload,
    add: (text: string, changes: MemoryChanges) => changing('add', () => memoryApi.add({ ...changes, text })),
    update: (id: number, changes: MemoryChanges) => changing('save', () => memoryApi.update(id, changes)),
    remove: (id: number) => changing('delete', () => memoryApi.remove(id)),
    forgetAll: () => changing('clear', () => memoryApi.forgetAll()),
    async setEnabled(on: boolean): Promise<void> {
      try {
        enabled.value = (await memoryApi.changeSettings({ enabled: on })).enabled;
      } catch (error) {
        onError('toggle', error);
      }
    },
  };
}
