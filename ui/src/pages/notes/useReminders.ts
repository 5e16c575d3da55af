// The reminders list's state: loaded on mount and again whenever the core says reminders changed
// (one fired, or the companion set one), plus the actions the list offers.
import { onMounted, ref } from 'vue';
import { useCoreEvent } from '../../app/coreEvent';
import { REMINDERS_CHANGED_EVENT, remindersApi, type ReminderInput, type ReminderRecord } from './reminderRecord';

export function useReminders(onFailure: (what: 'load', error: unknown) => void) {
  const reminders = ref<ReminderRecord[]>([]);
  const loading = ref(false);

  async function load(): Promise<void> {
    loading.value = true;
    try {
      reminders.value = await remindersApi.list();
    } catch (error) {
      onFailure('load', error);
    } finally {
      loading.value = false;
    }
  }

  // Each action reloads the list on success and passes a failure (the core's text) on.
  async function save(id: number | null, reminder: ReminderInput): Promise<void> {
    if (id === null) await remindersApi.add(reminder);
    else await remindersApi.update(id, reminder);
    await load();
  }

  async function cancel(id: number): Promise<void> {
    await remindersApi.cancel(id);
    await load();
  }

  useCoreEvent(REMINDERS_CHANGED_EVENT, () => void load());
  onMounted(() => void load());
  return { reminders, loading, load, save, cancel };
}
