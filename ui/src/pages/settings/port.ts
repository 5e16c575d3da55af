// A port the user typed: a whole number from 1 to 65535, else null.
export function validPort(value: number | null | undefined): number | null {
  if (value === null || value === undefined || !Number.isInteger(value)) return null;
  return value >= 1 && value <= 65535 ? value : null;
}
