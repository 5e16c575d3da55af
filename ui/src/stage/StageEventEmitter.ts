// Named events with subscribers, for models and the manager.
type Callback = (...args: never[]) => void;

export interface Subscription {
  dispose(): void;
}

export class StageEventEmitter<Events extends Record<string, Callback>> {
  private readonly callbacks = new Map<keyof Events, Set<Events[keyof Events]>>();

  subscribe<K extends keyof Events>(event: K, callback: Events[K]): Subscription {
    const set = this.callbacks.get(event) ?? new Set();
    set.add(callback);
    this.callbacks.set(event, set);
    return { dispose: () => this.unsubscribe(event, callback) };
  }

  unsubscribe<K extends keyof Events>(event: K, callback: Events[K]): void {
    this.callbacks.get(event)?.delete(callback);
  }

  removeAll<K extends keyof Events>(event: K): void {
    this.callbacks.delete(event);
  }

  emit<K extends keyof Events>(event: K, ...args: Parameters<Events[K]>): void {
    for (const callback of [...(this.callbacks.get(event) ?? [])]) (callback as (...a: Parameters<Events[K]>) => void)(...args);
  }

  once<K extends keyof Events>(event: K, callback: Events[K]): Subscription {
    const wrapper = ((...args: Parameters<Events[K]>) => {
      this.unsubscribe(event, wrapper);
      (callback as (...a: Parameters<Events[K]>) => void)(...args);
    }) as Events[K];
    return this.subscribe(event, wrapper);
  }

  // Resolves with the arguments of the next emission.
  wait<K extends keyof Events>(event: K): Promise<Parameters<Events[K]>> {
    return new Promise((resolve) => {
      this.once(event, ((...args: Parameters<Events[K]>) => resolve(args)) as Events[K]);
    });
  }
}
