import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../shell';
import { settingsApi } from './settingsApi';

vi.mock('../shell', () => ({ invoke: vi.fn() }));
const invokeMock = vi.mocked(invoke);

beforeEach(() => {
  invokeMock.mockReset();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});

describe('settingsApi', () => {
  describe('get', () => {
    it.each([
      ['a record with its own id keeps it', { id: 7, port: 9000 }, { id: 7, port: 9000 }],
      ['a record without an id gets 1', { port: 9000 }, { id: 1, port: 9000 }],
      ['a record with id 0 keeps 0', { id: 0, port: 1 }, { id: 0, port: 1 }],
      ['nothing stored reads as null', null, null],
    ])('%s', async (_name, stored, expected) => {
      invokeMock.mockResolvedValue(stored);
      await expect(settingsApi.get('backend_settings')).resolves.toEqual(expected);
      expect(invokeMock).toHaveBeenCalledWith('get_settings', { key: 'backend_settings' });
    });

    it('reads a failure as null and logs it', async () => {
      invokeMock.mockRejectedValue('database is locked');
      await expect(settingsApi.get('ai_settings')).resolves.toBeNull();
      expect(console.error).toHaveBeenCalledWith('获取设置失败:', 'database is locked');
    });
  });

  describe('save, update, delete', () => {
    it.each([
      ['save', () => settingsApi.save({ port: 1 }, 'k'), 'save_settings', { key: 'k', settings: { port: 1 } }, '保存设置失败:'],
      ['update', () => settingsApi.update(3, { port: 1 }, 'k'), 'update_settings', { key: 'k', id: 3, settings: { port: 1 } }, '更新设置失败:'],
      ['delete', () => settingsApi.delete(3, 'k'), 'delete_settings', { key: 'k', id: 3 }, '删除设置失败:'],
    ])('%s sends its command and passes a failure on after logging it', async (_name, call, command, args, logText) => {
      invokeMock.mockRejectedValue('no such record');
      await expect(call()).rejects.toBe('no such record');
      expect(invokeMock).toHaveBeenCalledWith(command, args);
      expect(console.error).toHaveBeenCalledWith(logText, 'no such record');
    });

    it('save resolves with the new id', async () => {
      invokeMock.mockResolvedValue(12);
      await expect(settingsApi.save({ port: 1 }, 'k')).resolves.toBe(12);
    });
  });
});
