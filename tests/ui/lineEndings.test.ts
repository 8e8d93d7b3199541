// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { editorText, type LineEnding, textWithLineEnding } from '../../ui/editor/document/lineEndings';

// Texts with and without carriage returns: the ones without are returned as
// they are, the others rewritten.
const texts: [string, string][] = [
  ['', ''],
  ['a\nb\n', 'a\nb\n'],
  ['a\r\nb\r\n', 'a\nb\n'],
  ['a\rb\r', 'a\nb\n'],
  ['a\r\n\r\nb\rc\n', 'a\n\nb\nc\n'],
  ['\r\r\n\n', '\n\n\n'],
];

describe('line endings', () => {
  it.each(texts)('the editors hold %j as %j', (text, held) => {
    expect(editorText(text)).toBe(held);
  });

  it.each<[LineEnding, string]>([
    ['\n', 'a\n\nb\nc\n'],
    ['\r\n', 'a\r\n\r\nb\r\nc\r\n'],
    ['\r', 'a\r\rb\rc\r'],
  ])('a text written with %j line endings', (ending, written) => {
    expect(textWithLineEnding('a\r\n\r\nb\rc\n', ending)).toBe(written);
    expect(textWithLineEnding('a\n\nb\nc\n', ending)).toBe(written);
  });
});
