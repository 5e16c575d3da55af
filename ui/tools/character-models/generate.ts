// Every generated model, by its path under /models/: one folder per catalogue entry, plus
// jingying1.0, which no entry names.
import { LOOKS } from './looks.ts';
import { modelFiles } from './model-files.ts';

export function generateModelFiles(only?: string): Map<string, Buffer> {
  const all = new Map<string, Buffer>();
  for (const model of LOOKS) {
    if (only && model.name !== only) continue;
    for (const [path, data] of modelFiles(model.name, model.look, model.textureScale)) all.set(`${model.folder}${path}`, data);
  }
  return all;
}
