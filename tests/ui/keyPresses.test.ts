// @vitest-environment node
// A key kept while a document loads is pressed again later; where no key
// binding takes a deletion, it deletes what the web view would have: one
// character as the reader sees it, or a word with Ctrl.
import { describe, expect, it } from 'vitest';
import { deletedLength } from '../../ui/editor/wysiwyg/pieces/keyPresses';

// text, caret offset, direction, by word, UTF-16 units deleted
const cases: [string, number, 'backward' | 'forward', boolean, number][] = [
  ['abc', 3, 'backward', false, 1],
  ['abc', 0, 'forward', false, 1],
  ['a👍🏽', 5, 'backward', false, 4],
  ['e\u0301x', 2, 'backward', false, 2],
  ['中文字', 2, 'forward', false, 1],
  ['foo bar  ', 9, 'backward', true, 5],
  ['foo bar', 3, 'backward', true, 3],
  [' foo bar', 0, 'forward', true, 4],
  ['abc', 0, 'backward', false, 0],
  ['abc', 3, 'forward', true, 0],
];

describe('a deletion no key binding takes', () => {
  it.each(cases)('of %j at %i going %s (by word: %s) takes %i units', (text, offset, direction, word, length) => {
    expect(deletedLength(text, offset, direction, word)).toBe(length);
  });
});
