// userdata3.json: free text attached to drawables or parts by the model's author.
import { arrayAt, parseJsonObject, stringAt, type Parsed } from './json-file';

export interface UserDataEntry {
  target: string;
  id: string;
  value: string;
}

export function parseUserData(text: string): Parsed<UserDataEntry[]> {
  const parsed = parseJsonObject(text, 'userdata3.json');
  if (!parsed.ok) return parsed;
  return {
    ok: true,
    value: arrayAt(parsed.value, 'UserData').map((entry) => ({ target: stringAt(entry, 'Target'), id: stringAt(entry, 'Id'), value: stringAt(entry, 'Value') })),
  };
}
