import { defineConfig } from 'vitest/config';

export default defineConfig({
  // Pages are served under a window-label prefix (/main/index.html), so asset URLs stay relative.
  base: './',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
  },
  test: {
    environment: 'happy-dom',
    include: ['src/**/*.test.ts'],
  },
});
