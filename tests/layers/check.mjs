#!/usr/bin/env node
// The direction rule of ARCHITECTURE.md, checked: every `#include "…"` in
// src/ and every relative import in ui/ points to a file of its own layer or
// of a layer below. A climb, or a file in a folder no layer names, fails.
//
// Usage: node tests/layers/check.mjs [root]   (root: the project, by default)

import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

// The layers, lowest first, as ARCHITECTURE.md draws them. An entry "dir/"
// takes in the folder and its subfolders, "dir/*" only the files directly in
// dir; the longest entry that matches a file decides its layer.
export const layers = [
  // The native core.
  ['ground', ['src/lib/']],
  ['engines and formats', ['src/files/', 'src/encoding/', 'src/epub/', 'src/search/', 'src/markdown/',
    'src/webclip/', 'src/article/', 'src/url/', 'src/desktop/', 'src/config/']],
  ['command bodies', ['src/commands/']],
  ['platform shell: core', ['src/shell/core/']],
  ['platform shell: plugins', ['src/shell/plugins/']],
  ['platform shell: GTK backend', ['src/shell/gtk/']],
  ['the program put together', ['src/app/', 'src/*']],
  // The interface.
  ['page ground', ['ui/lib/']],
  ['store', ['ui/store/']],
  ['texts and styles', ['ui/i18n/', 'ui/styles/']],
  ['kit', ['ui/kit/']],
  ['the shown document', ['ui/editor/document/']],
  ['editor modes', ['ui/editor/']],
  ['features', ['ui/editor/*', 'ui/workspace/', 'ui/search/', 'ui/export/', 'ui/viewers/']],
  ['page shell', ['ui/shell/']],
  ['page entry', ['ui/*']],
];

const nativeFile = /\.(h|hpp|cpp|cc)$/;
const pageFile = /\.(ts|tsx|mts|js|jsx|mjs)$/;
const pageExtensions = ['', '.ts', '.tsx', '.mts', '.js', '.jsx', '.mjs', '/index.ts', '/index.tsx'];

// The layer of a file given relative to the root: its index and its entry.
export function layerOf(file) {
  let best = null;
  layers.forEach(([, entries], index) => {
    for (const entry of entries) {
      const matches = entry.endsWith('/*')
        ? dirname(file) === entry.slice(0, -2)
        : file.startsWith(entry);
      if (matches && (best === null || entry.length > best.entry.length)) best = { index, entry };
    }
  });
  return best;
}

function filesUnder(root, folder, pattern) {
  const base = join(root, folder);
  if (!existsSync(base)) return [];
  const found = [];
  for (const name of readdirSync(base)) {
    const path = join(folder, name);
    if (statSync(join(root, path)).isDirectory()) found.push(...filesUnder(root, path, pattern));
    else if (pattern.test(name)) found.push(path);
  }
  return found;
}

// Included names are relative to src/; a name not found there is tried
// beside the including file.
function nativeTargets(root, file, text) {
  const targets = [];
  text.split('\n').forEach((line, index) => {
    const include = /^\s*#\s*include\s*"([^"]+)"/.exec(line);
    if (!include) return;
    const beside = join(dirname(file), include[1]);
    const target = !existsSync(join(root, 'src', include[1])) && existsSync(join(root, beside)) ? beside : join('src', include[1]);
    targets.push({ line: index + 1, name: include[1], target });
  });
  return targets;
}

const importForms = [
  /\b(?:import|export)\s[^'"`;]*?\bfrom\s*(['"])(\.{1,2}\/[^'"]*)\1/g,
  /\bimport\s*\(\s*(['"])(\.{1,2}\/[^'"]*)\1/g,
  /^\s*import\s*(['"])(\.{1,2}\/[^'"]*)\1/gm,
  /\bnew\s+URL\s*\(\s*(['"])(\.{1,2}\/[^'"]*)\1\s*,\s*import\.meta\.url/g,
];

function pageTargets(root, file, text) {
  const targets = [];
  for (const form of importForms) {
    for (const match of text.matchAll(form)) {
      const name = match[2];
      const plain = join(dirname(file), name.replace(/\?.*$/, ''));
      const target = pageExtensions.map((extension) => plain + extension).find((path) => {
        const full = join(root, path);
        return existsSync(full) && statSync(full).isFile();
      });
      targets.push({ line: text.slice(0, match.index).split('\n').length, name, target: target ?? plain });
    }
  }
  return targets;
}

// Every climb and every file without a layer, as lines to print.
export function findProblems(root) {
  const problems = [];
  const sources = [
    ...filesUnder(root, 'src', nativeFile).map((file) => [file, nativeTargets]),
    ...filesUnder(root, 'ui', pageFile).map((file) => [file, pageTargets]),
  ];
  for (const [file, targetsOf] of sources) {
    const from = layerOf(file);
    if (!from) {
      problems.push(`${file}: in no layer (name its folder in the table of tests/layers/check.mjs and in ARCHITECTURE.md)`);
      continue;
    }
    for (const { line, name, target } of targetsOf(root, file, readFileSync(join(root, file), 'utf8'))) {
      const to = layerOf(target);
      if (!to) problems.push(`${file}:${line}: "${name}" is in no layer`);
      else if (to.index > from.index) {
        problems.push(`${file}:${line}: "${name}" climbs from ${layers[from.index][0]} (${from.entry}) to ${layers[to.index][0]} (${to.entry})`);
      }
    }
  }
  return problems;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = resolve(process.argv[2] ?? join(dirname(fileURLToPath(import.meta.url)), '../..'));
  const problems = findProblems(root);
  for (const problem of problems) console.error(problem);
  if (problems.length > 0) {
    console.error(`layers: ${problems.length} include(s) or import(s) against the direction of ARCHITECTURE.md`);
    process.exit(1);
  }
  console.log('layers: every include and import points down or sideways');
}
