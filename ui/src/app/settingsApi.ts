// Settings records through the native settings store.
import { invoke } from '../shell';
import { logged } from './logged';

// A stored record as the pages see it: its fields plus the id the save convention relies on.
export type StoredSettings<T> = T & { id: number };

export const settingsApi = {
  // The record under `key` with an `id` (its own, else 1), or null when none is stored.
  // Never fails: a failed read is logged and reads as "nothing stored".
  async get<T extends object>(key: string): Promise<StoredSettings<T> | null> {
    try {
      const record = await invoke<T | null>('get_settings', { key });
      if (record === null || record === undefined) return null;
      return { id: 1, ...record } as StoredSettings<T>;
    } catch (error) {
      console.error('获取设置失败:', error);
      return null;
    }
  },

  // Stores a new record under `key`; resolves with its id.
  save<T extends object>(settings: T, key: string): Promise<number> {
    return logged('保存设置失败:', invoke<number>('save_settings', { key, settings }));
  },

  update<T extends object>(id: number, settings: T, key: string): Promise<void> {
    return logged('更新设置失败:', invoke<unknown>('update_settings', { key, id, settings })).then(() => undefined);
  },

  delete(id: number, key: string): Promise<void> {
    return logged('删除设置失败:', invoke<unknown>('delete_settings', { key, id })).then(() => undefined);
  },
};
