import { defineConfig } from 'vitest/config';
import { characterAssets } from './tools/character-models/vite-plugin';

export default defineConfig({
  // Pages are served under a window-label prefix (/main/index.html), so asset URLs stay relative.
  base: './',
  plugins: [characterAssets()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts'],
  },
});
