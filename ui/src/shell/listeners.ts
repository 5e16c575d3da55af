// Event listeners by name; every transport delivers its events here.
export interface EventMessage<T> {
  event: string;
  payload: T;
}

export type EventHandler<T> = (message: EventMessage<T>) => void;

export class Listeners {
  private readonly handlers = new Map<string, Set<EventHandler<unknown>>>();

  // Registers `handler` for `event`; the returned function removes it (calling it twice is harmless).
  add<T>(event: string, handler: EventHandler<T>): () => void {
    let set = this.handlers.get(event);
    if (!set) {
      set = new Set();
      this.handlers.set(event, set);
    }
    // A wrapper gives each registration its own identity, so the same handler can be added twice.
    const entry: EventHandler<unknown> = (message) => handler(message as EventMessage<T>);
    set.add(entry);
    return () => {
      const current = this.handlers.get(event);
      if (!current) return;
      current.delete(entry);
      if (current.size === 0) this.handlers.delete(event);
    };
  }

  // Hands `payload` to every handler of `event`; one failing handler does not starve the rest.
  emit(event: string, payload: unknown): void {
    const set = this.handlers.get(event);
    if (!set) return;
    for (const handler of [...set]) {
      try {
        handler({ event, payload });
      } catch (error) {
        console.error(`Listener for "${event}" failed:`, error);
      }
    }
  }
}
