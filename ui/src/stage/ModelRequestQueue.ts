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

// Serves requests one at a time, each after the previous model finished or failed to load, so
// a model that never arrives cannot hold back the ones after it.
export async function serveModelRequests(
  queue: ModelRequestQueue,
  changeModel: (dir: string, name: string) => Promise<unknown>,
): Promise<void> {
  for await (const request of queue) {
    try {
      const model = await changeModel(request.dir, request.name);
      if (!model) console.error(`Model ${request.dir}${request.name} did not load; serving the next request`);
    } catch (error) {
      console.error(`Model ${request.dir}${request.name} did not load; serving the next request:`, error);
    }
  }
}
