// Writes every generated model under a folder, for looking at them outside the build:
//   node tools/character-models/cli.mjs <folder>
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { generateModelFiles } from './generate.ts';

export function writeModels(folder: string): void {
  for (const [path, data] of generateModelFiles()) {
    const target = join(folder, path);
    mkdirSync(dirname(target), { recursive: true });
    writeFileSync(target, data);
  }
}
