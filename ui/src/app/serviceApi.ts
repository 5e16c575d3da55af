// The companion service, through the native core.
import { invoke } from '../shell';
import { logged } from './logged';

export interface BackendStatus {
  running: boolean;
  port: number;
}

export const serviceApi = {
  // Hands one settings record (as JSON text) to the running service.
  setSetting(key: string, value: string): Promise<void> {
    return logged('设置配置项失败:', invoke<unknown>('set_setting', { key, value })).then(() => undefined);
  },

  chat(message: string, key: string): Promise<string> {
    return logged('发送消息失败:', invoke<string>('chat', { message, key }));
  },

  getBackendStatus(): Promise<BackendStatus> {
    return invoke<BackendStatus>('get_backend_status');
  },

  // Resolves with the port the service listens on.
  startBackend(port: number): Promise<number> {
    return invoke<number>('start_python_backend', { port });
  },

  stopBackend(): Promise<void> {
    return invoke<unknown>('stop_python_backend').then(() => undefined);
  },
};
