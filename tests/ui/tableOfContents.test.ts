// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { buildToc, extractHeadings, insertToc, tocSlug } from '../../ui/editor/outline/tableOfContents';

const lines = (...parts: string[]) => parts.join('\n');
const tocOfAB = ['## 目录', '', '- [A](#a)', '  - [B](#b)', ''];

describe('insertToc', () => {
  it.each<[string, string, string]>([
    [
      'after the front matter',
      lines('---', 'title: x', '---', '# A', '## B', 'text'),
      lines('---', 'title: x', '---', ...tocOfAB, '# A', '## B', 'text'),
    ],
    ['before the first heading at the top', lines('# A', '## B'), lines(...tocOfAB, '# A', '## B')],
    [
      'between an introduction and the first heading',
      lines('Intro', '', '# A', '## B'),
      lines('Intro', '', ...tocOfAB, '# A', '## B'),
    ],
    [
      'after a later rule line',
      lines('# A', '## B', 'text', '---', 'more'),
      lines('# A', '## B', 'text', '---', ...tocOfAB, 'more'),
    ],
    [
      'past a second rule line right after the first',
      lines('# A', '---', '---', '## B'),
      lines('# A', '---', '---', ...tocOfAB, '## B'),
    ],
    [
      'after a rule line at the very top, before the heading',
      lines('---', '# A', '## B'),
      lines('---', ...tocOfAB, '# A', '## B'),
    ],
    [
      'a second table lists the first one\'s own heading',
      lines(...tocOfAB, '# A', '## B'),
      lines('## 目录', '', '  - [目录](#目录)', '- [A](#a)', '  - [B](#b)', '', ...tocOfAB, '# A', '## B'),
    ],
  ])('places the table %s', (_name, text, expected) => {
    expect(insertToc(text)).toBe(expected);
  });

  it.each([
    ['no headings', 'just text\n\nmore'],
    ['only deep headings', lines('#### Four', '##### Five', '###### Six')],
    ['the empty text', ''],
  ])('leaves a text with %s unchanged', (_name, text) => {
    expect(insertToc(text)).toBe(text);
  });

  it('lists deeper levels when asked', () => {
    expect(insertToc(lines('# A', '#### D'), 4)).toBe(lines('## 目录', '', '- [A](#a)', '      - [D](#d)', '', '# A', '#### D'));
  });
});

describe('buildToc', () => {
  it('indents by level, skips headings deeper than the limit and ends with a newline', () => {
    const headings = extractHeadings(lines('# Top', '#### Deep', '### Third', '## Second'));
    expect(buildToc(headings)).toBe(
      lines('## 目录', '', '- [Top](#top)', '    - [Third](#third)', '  - [Second](#second)', ''),
    );
  });

  it('answers the empty text without headings', () => {
    expect(buildToc([])).toBe('');
  });
});

describe('tocSlug', () => {
  it.each([
    ['Hello World  Again', 'hello-world-again'],
    ['Q&A: Notes', 'q&a:-notes'],
    ['  Padded\tTab ', 'padded-tab'],
    ['中文 标题', '中文-标题'],
  ])('%s → %s', (text, slug) => {
    expect(tocSlug(text)).toBe(slug);
  });
});

describe('extractHeadings', () => {
  it('gives each ATX heading its level, trimmed text and slug', () => {
    expect(extractHeadings(lines('# One  ', 'text', '###   Three Words', '#NoSpace', '####### seven'))).toEqual([
      { level: 1, text: 'One', slug: 'one' },
      { level: 3, text: 'Three Words', slug: 'three-words' },
    ]);
  });
});
