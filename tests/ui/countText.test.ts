// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { countText } from '../../ui/editor/document/countText';

describe('countText', () => {
  it.each([
    ['', 0, 0],
    ['a', 1, 1],
    ['a\n', 1, 1],
    ['a\n\n', 2, 2],
    ['\n', 0, 0],
    ['\n\n', 2, 1],
    ['a\nb', 2, 3],
    ['😀', 1, 2],
    ['a\r\n', 1, 2],
    ['a\r\nb\r\n', 2, 5],
    ['\r\n', 1, 1],
    ['a\r', 1, 2],
    ['a\n\nb\n', 3, 4],
    ['\n\na', 3, 3],
  ])('counts %j as %i lines and %i characters', (text, lines, chars) => {
    expect(countText(text)).toEqual({ lines, chars });
  });
});
