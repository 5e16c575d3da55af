// The companion's long-term memory, through the native core (which forwards to the service).
import { invoke } from '../shell';

export type MemoryKind = 'fact' | 'preference' | 'plan' | 'relationship';

export interface MemoryItem {
  id: number;
  text: string;
  kind: MemoryKind;
  importance: number;
  source: 'learned' | 'user';
  created_at: string;
  updated_at: string;
}

export interface MemoryChanges {
  text?: string;
  kind?: MemoryKind;
  importance?: number;
}

export interface MemorySettings {
  enabled: boolean;
  embeddings: boolean;
  embedding_model: string;
}

export interface MemoryExport {
  exported_at: string;
  items: MemoryItem[];
}

export const memoryApi = {
  // Newest first; an empty query lists everything (up to `limit`).
  async list(query: string, limit: number): Promise<MemoryItem[]> {
    return (await invoke<{ items: MemoryItem[] }>('get_memories', { query, limit })).items;
  },
  add(memory: MemoryChanges & { text: string }): Promise<MemoryItem> {
    return invoke<MemoryItem>('add_memory', { memory });
  },
  update(id: number, memory: MemoryChanges): Promise<MemoryItem> {
    return invoke<MemoryItem>('update_memory', { id, memory });
  },
  remove(id: number): Promise<void> {
    return invoke<unknown>('delete_memory', { id }).then(() => undefined);
  },
  // Resolves with how many items were forgotten.
  async forgetAll(): Promise<number> {
    return (await invoke<{ deleted: number }>('forget_memories')).deleted;
  },
  exportAll(): Promise<MemoryExport> {
    return invoke<MemoryExport>('export_memories');
  },
  settings(): Promise<MemorySettings> {
    return invoke<MemorySettings>('get_memory_settings');
  },
  changeSettings(settings: Partial<MemorySettings>): Promise<MemorySettings> {
    return invoke<MemorySettings>('set_memory_settings', { settings });
  },
};
