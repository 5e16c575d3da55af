// Logs a failure under `label` and passes it on unchanged, for callers that show their own message.
export function logged<T>(label: string, call: Promise<T>): Promise<T> {
  return call.catch((error: unknown) => {
    console.error(label, error);
    throw error;
  });
}
