import { cpSync } from 'node:fs';
import { availableParallelism } from 'node:os';
import { fileURLToPath } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const projectDir = fileURLToPath(new URL('.', import.meta.url));

// The data pdf.js loads at run time: character maps for CJK text, the
// standard fonts, the JPEG 2000 and JBIG2 decoders and colour profiles. They
// ship with the interface so that every PDF renders offline. The QuickJS
// sandbox that would run a document's own scripts stays out.
function pdfjsData(): Plugin {
  return {
    name: 'norvane-pdfjs-data',
    apply: 'build',
    writeBundle() {
      for (const folder of ['cmaps', 'standard_fonts', 'wasm', 'iccs']) {
        cpSync(`${projectDir}node_modules/pdfjs-dist/${folder}`, `${projectDir}dist/pdfjs/${folder}`, {
          recursive: true,
          filter: (source) => !source.includes('quickjs'),
        });
      }
    },
  };
}

// Workers have no document: the Markdown parser's workers decode character
// references from the entity table rather than through an element.
function workerEntities(): Plugin {
  return {
    name: 'norvane-worker-entities',
    enforce: 'pre',
    resolveId(id) {
      return id === 'decode-named-character-reference' ? `${projectDir}node_modules/decode-named-character-reference/index.js` : null;
    },
  };
}

export default defineConfig({
  root: `${projectDir}ui`,
  // The page is served from the root of the app's own URI scheme.
  base: '/',
  // Vite's and Vitest's caches would otherwise land in ui/node_modules.
  cacheDir: `${projectDir}node_modules/.vite`,
  plugins: [react(), tailwindcss(), pdfjsData()],
  worker: { format: 'es', plugins: () => [workerEntities()] },
  build: {
    outDir: `${projectDir}dist`,
    emptyOutDir: true,
    assetsDir: 'assets',
    // No module preloads: the web view fetches a preloaded module again when
    // it is imported, so each preload only cost the program a second answer.
    // A lazy module's style sheet still loads before the module runs.
    modulePreload: false,
  },
  // A page (jsdom) costs each test file a second or two of start-up; files
  // that need none say `// @vitest-environment node` on their first line.
  test: {
    dir: `${projectDir}tests/ui`,
    environment: 'jsdom',
    setupFiles: [`${projectDir}tests/ui/jsdomGaps.ts`],
    // A worker on every core: Vitest's own default keeps one core for its
    // main process, which only waits once the modules are transformed, and
    // on two cores would run the files one after another.
    maxWorkers: availableParallelism(),
    // The tests check what happens, not how fast: on a machine loaded by a
    // build beside them a test of 1 s can take 6 s.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
