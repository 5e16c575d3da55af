// model3.json: which files make up a model, its parameter groups, hit areas and layout.
import { arrayAt, numberAt, objectAt, parseJsonObject, stringAt, type Parsed } from './json-file';

export interface MotionEntry {
  file: string;
  sound: string;
  fadeInTime: number; // negative: not given
  fadeOutTime: number;
}

export interface ModelSetting {
  moc: string;
  textures: string[];
  physics: string;
  pose: string;
  userData: string;
  expressions: { name: string; file: string }[];
  motions: Map<string, MotionEntry[]>;
  eyeBlinkParameterIds: string[];
  lipSyncParameterIds: string[];
  hitAreas: { id: string; name: string }[];
  layout: Record<string, number>;
}

export function parseModelSetting(text: string): Parsed<ModelSetting> {
  const parsed = parseJsonObject(text, 'model3.json');
  if (!parsed.ok) return parsed;
  const data = parsed.value;
  const files = objectAt(data, 'FileReferences');
  const motions = new Map<string, MotionEntry[]>();
  for (const [group, entries] of Object.entries(objectAt(files, 'Motions'))) {
    if (!Array.isArray(entries)) continue;
    motions.set(
      group,
      entries.map((entry) => ({
        file: stringAt(entry, 'File'),
        sound: stringAt(entry, 'Sound'),
        fadeInTime: numberAt(entry, 'FadeInTime', -1),
        fadeOutTime: numberAt(entry, 'FadeOutTime', -1),
      })),
    );
  }
  const groupIds = (name: string): string[] =>
    arrayAt(data, 'Groups')
      .filter((group) => stringAt(group, 'Target') === 'Parameter' && stringAt(group, 'Name') === name)
      .flatMap((group) => arrayAt(group, 'Ids').filter((id): id is string => typeof id === 'string'));
  const layout: Record<string, number> = {};
  for (const [key, value] of Object.entries(objectAt(data, 'Layout'))) {
    if (typeof value === 'number') layout[key] = value;
  }
  return {
    ok: true,
    value: {
      moc: stringAt(files, 'Moc'),
      textures: arrayAt(files, 'Textures').map((file) => (typeof file === 'string' ? file : '')),
      physics: stringAt(files, 'Physics'),
      pose: stringAt(files, 'Pose'),
      userData: stringAt(files, 'UserData'),
      expressions: arrayAt(files, 'Expressions').map((entry) => ({ name: stringAt(entry, 'Name'), file: stringAt(entry, 'File') })),
      motions,
      eyeBlinkParameterIds: groupIds('EyeBlink'),
      lipSyncParameterIds: groupIds('LipSync'),
      hitAreas: arrayAt(data, 'HitAreas').map((entry) => ({ id: stringAt(entry, 'Id'), name: stringAt(entry, 'Name') })),
      layout,
    },
  };
}
