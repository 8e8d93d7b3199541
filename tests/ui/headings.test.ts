// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { extractHeadings } from '../../ui/editor/outline/headings';

// [level, text, lineNum] of each heading found.
type Found = [number, string, number][];

describe('extractHeadings', () => {
  it.each<[string, string, Found]>([
    ['an empty text', '', []],
    ['ATX levels one to six', '# One\n## Two\n### Three\n#### Four\n##### Five\n###### Six', [
      [1, 'One', 0], [2, 'Two', 1], [3, 'Three', 2], [4, 'Four', 3], [5, 'Five', 4], [6, 'Six', 5],
    ]],
    ['a "#" line inside a fence, which is not tracked', '# A\n```\n# inside code\n```\n## B', [
      [1, 'A', 0], [1, 'inside code', 2], [2, 'B', 4],
    ]],
    ['no space, seven marks, indentation', '#NoSpace\n####### seven\n  # indented\n\tplain', []],
    ['setext headings', 'Title\n=====\n\nSub\n---', []],
    ['text trimmed, closing marks kept', '#   Spaced out   \n##\tTabbed ##', [[1, 'Spaced out', 0], [2, 'Tabbed ##', 1]]],
    ['front matter before the body', '---\ntitle: Notes\n---\n\n# Body', [[1, 'Body', 4]]],
    ['CR LF line ends', '# A\r\ntext\r\n## B\r\n', [[1, 'A', 0], [2, 'B', 2]]],
  ])('%s', (_, text, found) => {
    const headings = extractHeadings(text);
    expect(headings.map(({ level, text, lineNum }) => [level, text, lineNum])).toEqual(found);
    expect(headings.map(({ index }) => index)).toEqual(found.map((_, i) => i));
  });
});
