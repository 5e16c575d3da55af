// Operations on the window that shows this page, carried out by the native shell.
export interface CurrentWindow {
  readonly label: string;
  startDragging(): Promise<void>;
  minimize(): Promise<void>;
  maximize(): Promise<void>;
  unmaximize(): Promise<void>;
  isMaximized(): Promise<boolean>;
  close(): Promise<void>;
}

type Invoke = <T>(cmd: string, args?: Record<string, unknown>) => Promise<T>;

export function windowHandle(label: string, invoke: Invoke): CurrentWindow {
  const run = (operation: string): Promise<void> => invoke<unknown>(`window:${operation}`).then(() => undefined);
  return {
    label,
    startDragging: () => run('start_dragging'),
    minimize: () => run('minimize'),
    maximize: () => run('maximize'),
    unmaximize: () => run('unmaximize'),
    isMaximized: () => invoke<unknown>('window:is_maximized').then((value) => value === true),
    close: () => run('close'),
  };
}
