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

// The entry starts the interface's main module only once the loading
// placeholder is painted (ui/boot.ts). The page fetches it beside the entry
// all the same, without running or compiling it: compiling it as a module
// preload would hold that first paint as long as running it does. The file
// name is the build's, so the link is written from the bundle.
function mainModulePreload(): Plugin {
  return {
    name: 'norvane-main-module-preload',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        const main = Object.values(bundle ?? {}).find(
          (output) => output.type === 'chunk' && output.facadeModuleId === `${projectDir}ui/main.tsx`,
        );
        if (!main) throw new Error('the interface\'s main module is missing from the bundle');
        return [{ tag: 'link', attrs: { rel: 'preload', as: 'script', crossorigin: true, href: `/${main.fileName}` }, injectTo: 'head' }];
      },
    },
  };
}

export default defineConfig({
  root: `${projectDir}ui`,
  // The page is served from the root of the app's own URI scheme.
  base: '/',
  // Vite's and Vitest's caches would otherwise land in ui/node_modules.
  cacheDir: `${projectDir}node_modules/.vite`,
  plugins: [react(), tailwindcss(), pdfjsData(), mainModulePreload()],
  worker: { format: 'es', plugins: () => [workerEntities()] },
  build: {
    outDir: `${projectDir}dist`,
    emptyOutDir: true,
    assetsDir: 'assets',
    // The web view handles module preloads itself; the polyfill would only add
    // code to the entry chunk.
    modulePreload: { polyfill: false },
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
