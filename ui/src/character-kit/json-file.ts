// Tolerant reading of the model's JSON files: unknown members are ignored, missing optional
// ones take their documented defaults, and a file that cannot be used says why.
export type Parsed<T> = { ok: true; value: T } | { ok: false; error: string };

export type JsonObject = Record<string, unknown>;

export function parseJsonObject(text: string, what: string): Parsed<JsonObject> {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (error) {
    return { ok: false, error: `${what}: not JSON (${(error as Error).message})` };
  }
  if (typeof data !== 'object' || data === null || Array.isArray(data)) return { ok: false, error: `${what}: not a JSON object` };
  return { ok: true, value: data as JsonObject };
}

export function objectAt(data: unknown, key: string): JsonObject {
  const value = (data as JsonObject | undefined)?.[key];
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as JsonObject) : {};
}

export function arrayAt(data: unknown, key: string): unknown[] {
  const value = (data as JsonObject | undefined)?.[key];
  return Array.isArray(value) ? value : [];
}

export function stringAt(data: unknown, key: string): string {
  const value = (data as JsonObject | undefined)?.[key];
  return typeof value === 'string' ? value : '';
}

export function numberAt(data: unknown, key: string, fallback: number): number {
  const value = (data as JsonObject | undefined)?.[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}
