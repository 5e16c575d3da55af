// The settings panels' save convention: a panel that found a record updates it, one that found
// none creates one on its first save and updates it from then on.
import { message } from 'ant-design-vue';
import { errorText } from '../../app/errorText';
import { settingsApi, type StoredSettings } from '../../app/settingsApi';
import { t } from '../../i18n';

export interface SettingsRecord<T extends object> {
  // The stored record (remembering its id), or null when none is stored or the read failed.
  load(): Promise<StoredSettings<T> | null>;
  // "updated" when the record existed, "saved" when this created it.
  store(record: T): Promise<'updated' | 'saved'>;
}

export function settingsRecord<T extends object>(key: string): SettingsRecord<T> {
  let id: number | null = null;
  return {
    async load() {
      const record = await settingsApi.get<T>(key);
      if (record !== null) id = record.id;
      return record;
    },
    async store(record) {
      if (id !== null) {
        await settingsApi.update(id, record, key);
        return 'updated';
      }
      id = await settingsApi.save(record, key);
      return 'saved';
    },
  };
}

// The common save of a panel: store, tell the user, then the panel's follow-up. Any failure,
// including one of the follow-up after the record was stored, is shown as "保存失败: ..." (or
// its English twin).
export async function saveSettings<T extends object>(
  settings: SettingsRecord<T>,
  record: T,
  followUp: () => Promise<void> | void = () => {},
): Promise<void> {
  try {
    const outcome = await settings.store(record);
    void message.success(outcome === 'updated' ? t('settings.updated') : t('settings.savedNew'));
    await followUp();
  } catch (error) {
    void message.error(t('settings.saveFailed', { error: errorText(error) }));
  }
}
