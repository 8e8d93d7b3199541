import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';

const projectDir = fileURLToPath(new URL('.', import.meta.url));

export default defineConfig({
  root: `${projectDir}ui`,
  // The page is served from the root of the app's own URI scheme.
  base: '/',
  // Vite's and Vitest's caches would otherwise land in ui/node_modules.
  cacheDir: `${projectDir}node_modules/.vite`,
  plugins: [react(), tailwindcss()],
  build: {
    outDir: `${projectDir}dist`,
    emptyOutDir: true,
    assetsDir: 'assets',
    // The web view handles module preloads itself; the polyfill would only add
    // code to the entry chunk.
    modulePreload: { polyfill: false },
  },
  test: {
    dir: `${projectDir}tests/ui`,
    environment: 'jsdom',
  },
});
