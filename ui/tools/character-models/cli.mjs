// Loads the TypeScript generator through Vite's module runner and writes the models.
import { runnerImport } from 'vite';

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node tools/character-models/cli.mjs <folder>');
  process.exit(2);
}
const { module } = await runnerImport(new URL('./cli.ts', import.meta.url).pathname);
module.writeModels(folder);
