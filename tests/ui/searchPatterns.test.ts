// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { highlightParts, type SearchModes } from '../../ui/search/searchPatterns';

const literal: SearchModes = { caseSensitive: false, wholeWord: false, regex: false };
const cased: SearchModes = { ...literal, caseSensitive: true };
const word: SearchModes = { ...literal, wholeWord: true };
const regex: SearchModes = { ...literal, regex: true };

// The snippet with its marked parts in brackets.
function marked(snippet: string, query: string, modes: SearchModes): string {
  return highlightParts(snippet, query, modes)
    .map((part) => (part.marked ? `[${part.text}]` : part.text))
    .join('');
}

describe('highlightParts', () => {
  it.each<[string, string, string, SearchModes, string]>([
    ['every match, any case', 'L1: Foo foo FOO', 'foo', literal, 'L1: [Foo] [foo] [FOO]'],
    ['case sensitive', 'L1: Foo foo FOO', 'Foo', cased, 'L1: [Foo] foo FOO'],
    ['pattern characters taken literally', 'L2: a.b axb (x)', 'a.b', literal, 'L2: [a.b] axb (x)'],
    ['parentheses and a backslash', 'L2: f(x)\\n', '(x)\\', literal, 'L2: f[(x)\\]n'],
    ['whole word plays no part', 'L1: cat concat', 'cat', word, 'L1: [cat] con[cat]'],
    ['a typed pattern', 'L3: fo foo fooo', 'fo+', regex, 'L3: [fo] [foo] [fooo]'],
    ['a Unicode class in a typed pattern', 'L1: 中文 text 字', '\\p{Lo}+', regex, 'L1: [中文] text [字]'],
    ['a pattern that matches empty text marks only real matches', 'L1: axxbx', 'x*', regex, 'L1: a[xx]b[x]'],
    ['a pattern that matches only empty text marks nothing', 'L1: abc', '^', regex, 'L1: abc'],
    ['an invalid pattern leaves the snippet unmarked', 'L1: (a', '(', regex, 'L1: (a'],
    ['a blank query leaves the snippet unmarked', 'L1: a b', ' ', literal, 'L1: a b'],
    ['markup stays text', 'L4: <b>bold</b> &amp;', '<b>', literal, 'L4: [<b>]bold</b> &amp;'],
    ['Unicode case folding', 'L1: ΣΟΦΟΣ λόγος', 'σ', literal, 'L1: [Σ]ΟΦΟ[Σ] λόγο[ς]'],
    ['a character outside the basic plane', 'L1: a😀b😀', '😀', literal, 'L1: a[😀]b[😀]'],
  ])('%s', (_what, snippet, query, modes, expected) => {
    expect(marked(snippet, query, modes)).toBe(expected);
  });

  it('keeps every character of the snippet, in order', () => {
    const snippet = 'L9: <script>alert(1)</script> & x*x';
    for (const query of ['x', 'script', '<', '&', 'zzz']) {
      expect(highlightParts(snippet, query, literal).map((part) => part.text).join('')).toBe(snippet);
    }
  });
});
