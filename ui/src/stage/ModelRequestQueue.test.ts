import { describe, expect, it, vi } from 'vitest';
import { ModelRequestQueue, serveModelRequests } from './ModelRequestQueue';

describe('ModelRequestQueue', () => {
  it('serves requests in order, past a model that fails, throws or never loads', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const queue = new ModelRequestQueue();
    const served: string[] = [];
    const outcomes: Record<string, () => Promise<unknown>> = {
      broken: () => Promise.resolve(null),
      throwing: () => Promise.reject(new Error('rig: not JSON')),
      hanging: () => new Promise(() => undefined),
      good: () => Promise.resolve({}),
    };
    const serving = serveModelRequests(
      queue,
      (dir) => {
        served.push(dir);
        return outcomes[dir]!();
      },
      10,
    );
    queue.enqueue({ dir: 'broken', name: 'a' });
    queue.enqueue({ dir: 'throwing', name: 'b' });
    queue.enqueue({ dir: 'hanging', name: 'h' });
    await Promise.resolve();
    queue.enqueue({ dir: 'good', name: 'c' });
    queue.close();
    await serving;
    expect(served).toEqual(['broken', 'throwing', 'hanging', 'good']);
  });

  it('waits while empty and wakes for the next request', async () => {
    const queue = new ModelRequestQueue();
    const served: string[] = [];
    const serving = serveModelRequests(queue, (dir) => Promise.resolve(served.push(dir)));
    await new Promise((resolve) => setTimeout(resolve, 5));
    expect(served).toEqual([]);
    queue.enqueue({ dir: 'later', name: 'x' });
    queue.close();
    await serving;
    expect(served).toEqual(['later']);
  });
});
