import vue from '@vitejs/plugin-vue';
import { defineConfig } from 'vitest/config';
import { characterAssets } from './tools/character-models/vite-plugin.ts';
import pkg from './package.json' with { type: 'json' };
import { kitStyleSheet } from './tools/kit-styles/vite-plugin.ts';

export default defineConfig({
  plugins: [vue(), characterAssets(), kitStyleSheet()],
  // Pages are served under a window-label prefix (/main/index.html), so asset URLs stay relative.
  base: './',
  // The about panel names the version that ships.
  define: { __APP_VERSION__: JSON.stringify(pkg.version) },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts', 'tools/**/*.test.ts'],
    setupFiles: ['src/testSetup.ts'],
    // The UI kits ship ES modules without file extensions, which only Vite's resolver accepts.
    server: { deps: { inline: [/ant-design/] } },
  },
});
