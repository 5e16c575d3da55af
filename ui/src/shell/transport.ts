// What the page API needs from whichever shell serves the page.
export interface Transport {
  // Runs a native command; resolves with its JSON result, rejects with the error text (a string).
  call(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  // Makes sure events can arrive (the web shell only pushes them over an open socket).
  connect(): void;
}

// Handed to the native side and the web shell alike; both refuse nothing else.
export interface CommandMessage {
  cmd: string;
  args: Record<string, unknown>;
}
