// The conversation panel's lifecycle: read the stored conversation when it opens and again
// whenever a turn is stored while it is open; clear it on request.
import { reactive, readonly } from 'vue';
import { invoke } from '../../shell';
import { EMPTY_CONVERSATION, readConversation, type Conversation } from './conversation';

export function useConversation() {
  const state = reactive({ open: false, loading: false, error: '', conversation: EMPTY_CONVERSATION as Conversation });
  // Only the newest read may land: an older answer arriving late would show a stale list.
  let reads = 0;

  async function refresh(): Promise<void> {
    if (!state.open) return;
    const read = ++reads;
    state.loading = true;
    try {
      const conversation = readConversation(await invoke<unknown>('get_conversation'));
      if (read !== reads) return;
      state.conversation = conversation;
      state.error = '';
    } catch (error) {
      if (read === reads) state.error = String(error);
    } finally {
      if (read === reads) state.loading = false;
    }
  }

  return {
    state: readonly(state),
    show(): void {
      state.open = true;
      void refresh();
    },
    hide(): void {
      state.open = false;
    },
    refresh,
    // A failure shows in the panel; the list stays as it was until it is read again.
    async clear(): Promise<void> {
      try {
        await invoke<unknown>('clear_conversation');
      } catch (error) {
        state.error = String(error);
        return;
      }
      await refresh();
    },
  };
}
