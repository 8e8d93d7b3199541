import { describe, expect, it } from 'vitest';
import { applyReplace, buildReplacePattern, highlightParts, type SearchModes } from '../../ui/search/searchPatterns';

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

describe('applyReplace', () => {
  it.each<[string, string, string, string, SearchModes, string]>([
    ['every match on every line', 'cat\nCat cat\n', 'cat', 'dog', literal, 'dog\ndog dog\n'],
    ['case sensitive', 'cat Cat', 'Cat', 'dog', cased, 'cat dog'],
    ['"$&" inserts the match', 'a cat', 'cat', '$&$&', literal, 'a catcat'],
    ['"$$" is a dollar sign', 'price', 'price', '$$5', literal, '$5'],
    ['groups of a typed pattern', 'John Smith', '(\\w+) (\\w+)', '$2, $1', regex, 'Smith, John'],
    ['a literal query with pattern characters', 'a.b axb', 'a.b', 'X', literal, 'X axb'],
    ['whole word', 'cat concat cat_ cat.', 'cat', 'dog', word, 'dog concat cat_ dog.'],
    ['whole word next to accented letters', 'caté cat', 'cat', 'dog', word, 'caté dog'],
    ['whole word next to CJK', '猫cat 笔记 cat', 'cat', 'dog', word, '猫cat 笔记 dog'],
    ['a pattern that matches empty text', 'ab', 'x*', '-', regex, '-a-b-'],
    ['an invalid pattern changes nothing', 'a (b', '(b', 'c', regex, 'a (b'],
    ['Unicode case folding', 'ΣΟΦΟΣ', 'σοφος', 'wise', literal, 'wise'],
  ])('%s', (_what, text, query, replacement, modes, expected) => {
    expect(applyReplace(text, query, replacement, modes)).toBe(expected);
  });

  it('matches whole words only when typed patterns are off', () => {
    expect(buildReplacePattern('c.t', { ...word, regex: true })?.source).toBe('c.t');
    expect(applyReplace('cat concat', 'c.t', 'X', { ...word, regex: true })).toBe('X conX');
  });
});
