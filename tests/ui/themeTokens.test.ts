/// <reference types="node" />
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { applyTheme } from '../../ui/styles/theme';

// The sources, read as files: the test run does not load style sheets.
const stylesDir = join(dirname(fileURLToPath(import.meta.url)), '../../ui/styles');
const readStyleSheet = (name: string) => readFileSync(join(stylesDir, name), 'utf8');
const fontsCss = readStyleSheet('fonts.css');
const tokensCss = readStyleSheet('tokens.css');

interface Block {
  prelude: string;
  declarations: Map<string, string>;
}

// The top-level blocks of a style sheet that hold declarations only. A block
// nested in another one (inside a layer, a media query, ...) is not top level
// and is not returned.
function topLevelBlocks(css: string): Block[] {
  const text = css.replace(/\/\*[\s\S]*?\*\//g, '');
  const blocks: Block[] = [];
  let depth = 0;
  let preludeStart = 0;
  let bodyStart = 0;
  let nested = false;
  for (let i = 0; i < text.length; i += 1) {
    const c = text[i];
    if (c === '{') {
      if (depth === 0) bodyStart = i + 1;
      else nested = true;
      depth += 1;
    } else if (c === '}') {
      depth -= 1;
      if (depth === 0) {
        if (!nested) {
          const declarations = new Map<string, string>();
          for (const part of text.slice(bodyStart, i).split(';')) {
            const colon = part.indexOf(':');
            if (colon > 0) declarations.set(part.slice(0, colon).trim(), part.slice(colon + 1).trim());
          }
          blocks.push({ prelude: text.slice(preludeStart, bodyStart - 1).trim(), declarations });
        }
        nested = false;
        preludeStart = i + 1;
      }
    }
  }
  return blocks;
}

const tokenBlocks = topLevelBlocks(tokensCss);

// The value a token takes on the root element: the base palette, then every
// palette rule that matches the root, in source order; var() references to
// other tokens are followed.
function effectiveToken(name: string): string | undefined {
  const base = tokenBlocks.find((block) => block.prelude === '@theme static');
  const values = new Map(base?.declarations);
  for (const block of tokenBlocks) {
    if (block.prelude.startsWith('@')) continue;
    if (document.documentElement.matches(block.prelude)) {
      for (const [token, value] of block.declarations) values.set(token, value);
    }
  }
  let value = values.get(name);
  for (let reference = value?.match(/^var\((--[\w-]+)\)$/); reference; reference = value?.match(/^var\((--[\w-]+)\)$/)) {
    value = values.get(reference[1]);
  }
  return value;
}

beforeEach(() => {
  document.documentElement.className = '';
  document.documentElement.removeAttribute('data-color-scheme');
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('design tokens', () => {
  it.each([
    ['light', false, '--color-background', '#fff'],
    ['light', false, '--color-ring', 'oklch(48% .22 265)'],
    ['system', false, '--color-muted-foreground', '#595959'],
    ['system', true, '--color-muted-foreground', 'oklch(60% .01 255)'],
    ['system', true, '--color-background', 'oklch(14% .015 255)'],
    ['dark', false, '--color-muted-foreground', 'oklch(72% .012 255)'],
    ['dark', false, '--color-editor-surface', 'oklch(16% .015 255)'],
    ['dark', false, '--color-popover', 'oklch(18% .015 255)'],
    ['navy', false, '--color-sidebar-bg', 'oklch(12% .025 250)'],
    ['navy', false, '--color-muted-foreground', 'oklch(72% .02 250)'],
    ['navy', false, '--color-destructive', 'oklch(62% .2 25)'],
    ['navy', false, '--color-popover', 'oklch(18% .03 250)'],
    ['default', false, '--color-card', 'oklch(98% .006 260)'],
    ['default', false, '--color-popover', 'oklch(98% .006 260)'],
    ['default', false, '--color-accent', 'oklch(94% .012 260)'],
    ['rose', false, '--color-primary', 'oklch(55% .18 350)'],
    ['rose', false, '--color-ring', 'oklch(55% .18 350)'],
    ['rose', false, '--color-card', '#fff'],
    ['rose', false, '--color-popover', '#fff'],
    ['rose', false, '--color-code-surface', '#f8f8f8'],
    ['rose', false, '--color-muted-foreground', '#595959'],
    ['rose', false, '--color-destructive', '#dc2626'],
    ['lavender', false, '--color-foreground', 'oklch(15% .025 300)'],
    ['sky', false, '--color-border', 'oklch(90% .01 230)'],
    ['mint', false, '--color-editor-surface', 'oklch(99.5% .004 160)'],
    ['sand', false, '--color-muted', 'oklch(94% .008 80)'],
    ['peach', false, '--color-sidebar-bg', 'oklch(97% .006 45)'],
    ['unknown', false, '--color-background', '#fff'],
    ['light', false, '--font-ui', '"DM Sans", "Noto Sans SC", "Noto Sans CJK SC", sans-serif'],
    ['light', false, '--font-body', '"DM Sans", "Noto Sans SC", "Noto Sans CJK SC", sans-serif'],
    ['light', false, '--font-display', '"Literata", "Noto Serif SC", "Noto Serif CJK SC", serif'],
    ['light', false, '--font-code', '"JetBrains Mono", monospace'],
  ])('%j (system dark %s) shows %s as %s', (theme, systemDark, token, value) => {
    vi.stubGlobal('matchMedia', (query: string) => ({
      matches: systemDark && query === '(prefers-color-scheme: dark)',
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
    applyTheme(theme);
    expect(effectiveToken(token)).toBe(value);
  });

  it('serves the first family of every font token from the page itself', () => {
    const served = topLevelBlocks(fontsCss)
      .filter((block) => block.prelude === '@font-face')
      .map((block) => block.declarations.get('font-family'));
    const firstFamilies = ['--font-ui', '--font-body', '--font-display', '--font-code'].map(
      (token) => effectiveToken(token)?.split(',')[0],
    );
    expect(new Set(served)).toEqual(new Set(firstFamilies));
  });
});
