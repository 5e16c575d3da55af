// Serves and emits what the character needs besides the application: the generated models
// under /models/ and the core as one plain script that defines its global.
import { build, type Plugin } from 'vite';
import { fileURLToPath } from 'node:url';
import { generateModelFiles } from './generate.ts';

export const CORE_SCRIPT = 'velkora-character-core.js';
const CORE_ENTRY = fileURLToPath(new URL('../../src/character-core/global.ts', import.meta.url));

async function buildCoreScript(): Promise<string> {
  const result = await build({
    configFile: false,
    logLevel: 'warn',
    build: {
      write: false,
      minify: true,
      lib: { entry: CORE_ENTRY, formats: ['iife'], name: 'VelkoraCharacterCoreBundle', fileName: () => CORE_SCRIPT },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  for (const output of outputs) {
    if ('output' in output) {
      const chunk = output.output.find((item) => item.type === 'chunk');
      if (chunk && chunk.type === 'chunk') return chunk.code;
    }
  }
  throw new Error('character core: the build produced no script');
}

const CONTENT_TYPES: Record<string, string> = { json: 'application/json', png: 'image/png', wav: 'audio/wav', js: 'text/javascript' };

export function characterAssets(): Plugin {
  let models: Map<string, Buffer> | null = null;
  let core: Promise<string> | null = null;
  const modelFiles = (): Map<string, Buffer> => (models ??= generateModelFiles());
  const coreScript = (): Promise<string> => (core ??= buildCoreScript());
  return {
    name: 'velkora-character-assets',
    configureServer(server) {
      server.middlewares.use((request, response, next) => {
        const path = decodeURIComponent((request.url ?? '').split('?')[0]!);
        const serve = (data: Buffer | string, extension: string): void => {
          response.setHeader('Content-Type', CONTENT_TYPES[extension] ?? 'application/octet-stream');
          response.end(data);
        };
        if (path.endsWith(`/${CORE_SCRIPT}`)) {
          coreScript().then((code) => serve(code, 'js'), next);
          return;
        }
        const at = path.indexOf('/models/');
        if (at < 0) return next();
        const file = modelFiles().get(path.slice(at + '/models/'.length));
        if (!file) {
          response.statusCode = 404;
          response.end();
          return;
        }
        serve(file, path.split('.').pop() ?? '');
      });
    },
    async generateBundle() {
      this.emitFile({ type: 'asset', fileName: CORE_SCRIPT, source: await coreScript() });
      for (const [path, data] of modelFiles()) this.emitFile({ type: 'asset', fileName: `models/${path}`, source: data });
    },
  };
}
