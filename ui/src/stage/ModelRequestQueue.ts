// Model requests in arrival order; the consumer iterates and waits while none is pending.
export interface ModelRequest {
  dir: string;
  name: string;
}

export class ModelRequestQueue implements AsyncIterable<ModelRequest> {
  private readonly pending: ModelRequest[] = [];
  private wake: (() => void) | null = null;
  private closed = false;

  enqueue(request: ModelRequest): void {
    this.pending.push(request);
    this.wake?.();
  }

  // Ends the iteration once the pending requests are served.
  close(): void {
    this.closed = true;
    this.wake?.();
  }

  async *[Symbol.asyncIterator](): AsyncIterator<ModelRequest> {
    for (;;) {
      const next = this.pending.shift();
      if (next) {
        yield next;
        continue;
      }
      if (this.closed) return;
      await new Promise<void>((resolve) => (this.wake = resolve));
      this.wake = null;
    }
  }
}

// A load that has not finished by then no longer holds back the requests after it.
export const MODEL_LOAD_LIMIT_MS = 30_000;

// Serves requests one at a time, each after the previous model finished or failed to load, so
// a model that never arrives cannot hold back the ones after it.
export async function serveModelRequests(
  queue: ModelRequestQueue,
  changeModel: (dir: string, name: string) => Promise<unknown>,
  limitMs = MODEL_LOAD_LIMIT_MS,
): Promise<void> {
  for await (const request of queue) {
    const what = `${request.dir}${request.name}`;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const overdue = new Promise<'overdue'>((resolve) => (timer = setTimeout(() => resolve('overdue'), limitMs)));
    try {
      const model = await Promise.race([changeModel(request.dir, request.name), overdue]);
      if (model === 'overdue') console.error(`Model ${what} is still loading after ${limitMs} ms; serving the next request`);
      else if (!model) console.error(`Model ${what} did not load; serving the next request`);
    } catch (error) {
      console.error(`Model ${what} did not load; serving the next request:`, error);
    } finally {
      clearTimeout(timer);
    }
  }
}
