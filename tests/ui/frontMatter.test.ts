// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  formatFrontMatterValue,
  parseFrontMatter,
  parseFrontMatterLine,
  parseFrontMatterValue,
  serializeFrontMatter,
  type FrontMatterData,
  type FrontMatterFieldValue,
} from '../../ui/editor/frontMatter/frontMatter';

const entries = (data: FrontMatterData | undefined) => (data ? [...data] : null);

describe('parseFrontMatterValue', () => {
  it.each<[string, FrontMatterFieldValue]>([
    ['true', true],
    [' false ', false],
    ['null', null],
    ['~', null],
    ['42', 42],
    ['-7', -7],
    ['007', 7],
    ['1.50', 1.5],
    ['-0.25', -0.25],
    ['+5', '+5'],
    ['1e3', '1e3'],
    ['.5', '.5'],
    ['5.', '5.'],
    ['True', 'True'],
    ['[]', []],
    ['[1, two, "3"]', [1, 'two', '3']],
    ['[a, [b, c]]', ['a', '[b', 'c]']],
    ['[[b]]', ['[b]']],
    ['["a, b"]', ['"a', 'b"']],
    ['[ ]', ['']],
    ['"say \\"hi\\""', 'say "hi"'],
    ['"C:\\\\dir"', 'C:\\dir'],
    ['"a\\nb"', 'a\\nb'],
    ['"12:30"', '12:30'],
    ['"true"', 'true'],
    ['"', ''],
    ["'it''s'", "it''s"],
    ["'a \\\" b'", 'a \\" b'],
    ['plain words', 'plain words'],
    ['a: b # c', 'a: b # c'],
  ])('%s', (text, value) => {
    expect(parseFrontMatterValue(text)).toStrictEqual(value);
  });
});

describe('parseFrontMatterLine', () => {
  it.each<[string, { key: string; value: FrontMatterFieldValue } | null]>([
    ['title: Hello', { key: 'title', value: 'Hello' }],
    ['time: 12:30', { key: 'time', value: '12:30' }],
    ['  spaced key  :  1  ', { key: 'spaced key', value: 1 }],
    ['k:', { key: 'k', value: '' }],
    ['k:   ', { key: 'k', value: '' }],
    ['no colon here', null],
    [': value', null],
    ['   : value', null],
  ])('%j', (line, expected) => {
    expect(parseFrontMatterLine(line)).toStrictEqual(expected);
  });
});

describe('parseFrontMatter', () => {
  const doc = (...lines: string[]) => lines.join('\n');

  it('reads the block and the body', () => {
    const { frontMatter, body } = parseFrontMatter(doc('---', 'title: Hello', 'tags: [a, b]', '---', '# Doc'));
    expect(entries(frontMatter?.data)).toStrictEqual([
      ['title', 'Hello'],
      ['tags', ['a', 'b']],
    ]);
    expect(body).toBe('# Doc');
  });

  it('reads CRLF line ends alike', () => {
    const { frontMatter, body } = parseFrontMatter('---\r\ntitle: Hello\r\ntags: [a, b]\r\n---\r\n# Doc\r\n');
    expect(entries(frontMatter?.data)).toStrictEqual([
      ['title', 'Hello'],
      ['tags', ['a', 'b']],
    ]);
    expect(body).toBe('# Doc\r\n');
  });

  it('keeps the first position of a repeated key and skips what is no key line', () => {
    const { frontMatter } = parseFrontMatter(doc('---', 'a: 1', '# comment', 'b: x', 'stray', ': nokey', 'a: 2', 'k:', '---', ''));
    expect(entries(frontMatter?.data)).toStrictEqual([
      ['a', 2],
      ['b', 'x'],
      ['k', ''],
    ]);
  });

  it.each([
    ['no opening dashes', 'title: x\n---\n'],
    ['no line break at all', '--- title: x ---'],
    ['two lines of dashes', '---\n---\nbody'],
    ['dashes, a blank line, dashes', '---\n\n---\nbody'],
    ['no closing delimiter', '---\ntitle: x\nbody'],
    ['dashes only inside a line', '---\ntitle: a---b\n'],
    ['the empty text', ''],
  ])('finds no block with %s', (_case, text) => {
    expect(parseFrontMatter(text)).toStrictEqual({ frontMatter: null, body: text });
  });

  it.each([
    ['four dashes open', '----\na: 1\n---\nbody', 'body'],
    ['dashes and a word open', '---yaml\na: 1\n---\nbody', 'body'],
    ['dashes followed by x close', '---\na: 1\n---x\nbody', 'x\nbody'],
    ['a later line of dashes closes after dashes inside a line', '---\na: b---c\n---\nbody', 'body'],
    ['only one line break goes', '---\na: 1\n---\n\nbody', '\nbody'],
  ])('%s', (_case, text, body) => {
    const parsed = parseFrontMatter(text);
    expect(parsed.frontMatter).not.toBeNull();
    expect(parsed.body).toBe(body);
  });

  it('counts a block of comments as front matter without entries', () => {
    expect(entries(parseFrontMatter('---\n# only a comment\n---\nbody').frontMatter?.data)).toStrictEqual([]);
  });
});

describe('formatFrontMatterValue', () => {
  it.each<[FrontMatterFieldValue, string]>([
    [null, 'null'],
    [true, 'true'],
    [false, 'false'],
    [1.5, '1.5'],
    [-3, '-3'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1e21, '1000000000000000000000'],
    [1.5e22, '15000000000000000000000'],
    [1e-7, '0.0000001'],
    [-2.5e-8, '-0.000000025'],
    [[], '[]'],
    [[1, 'two', true, null], '[1, two, true, null]'],
    [['a: b', '007'], '["a: b", "007"]'],
    ['plain words', 'plain words'],
    ['', ''],
    ['true', 'true'],
    ['a: b', '"a: b"'],
    ['007', '"007"'],
    ['2024-01-01', '"2024-01-01"'],
    ['say "hi"', '"say \\"hi\\""'],
    ['back\\slash', 'back\\slash'],
    ['C:\\dir', '"C:\\\\dir"'],
    ["it's", '"it\'s"'],
    ['#tag', '"#tag"'],
    ['a,b', '"a,b"'],
    ['`code`', '"`code`"'],
  ])('%j as %s', (value, text) => {
    expect(formatFrontMatterValue(value)).toBe(text);
  });

  it.each<FrontMatterFieldValue>([1e21, 1e-7, 123456789.123, -0.5, 9007199254740993])('writes %d so it reads back as the same number', (value) => {
    expect(parseFrontMatterValue(formatFrontMatterValue(value))).toBe(value);
  });
});

describe('serializeFrontMatter', () => {
  it('writes the entries in order, then the body', () => {
    const data: FrontMatterData = new Map<string, FrontMatterFieldValue>([
      ['title', 'Hello'],
      ['2', 'numeric key'],
      ['tags', ['a', 'b']],
    ]);
    expect(serializeFrontMatter(data, '# Doc')).toBe('---\ntitle: Hello\n2: numeric key\ntags: [a, b]\n---\n# Doc');
  });

  it('writes an empty map as a block that reads back as none', () => {
    const text = serializeFrontMatter(new Map(), 'body');
    expect(text).toBe('---\n\n---\nbody');
    expect(parseFrontMatter(text)).toStrictEqual({ frontMatter: null, body: text });
  });

  it.each([
    ['escaped quotes and backslashes', 'q: "say \\"hi\\" C:\\\\dir"'],
    ['a text that must stay quoted', 'd: "2024-01-01"'],
    ['a list with quoted items', 'l: [1, "a: b", plain]'],
    ['a colon in the value', 'time: "12:30"'],
  ])('keeps %s the same over repeated saves', (_case, line) => {
    let text = `---\n${line}\n---\nbody`;
    for (let save = 0; save < 3; save += 1) {
      const { frontMatter, body } = parseFrontMatter(text);
      text = serializeFrontMatter(frontMatter!.data, body);
      expect(text).toBe(`---\n${line}\n---\nbody`);
    }
  });

  it.each<[string, FrontMatterFieldValue, FrontMatterFieldValue]>([
    ['the text true becomes the boolean', 'true', true],
    ['the text null becomes null', 'null', null],
    ['a quoted number stays a text', '42', '42'],
    ['a text with a quote survives', 'say "hi"', 'say "hi"'],
  ])('round trip: %s', (_case, value, readBack) => {
    const text = serializeFrontMatter(new Map([['k', value]]), '');
    expect(parseFrontMatter(text).frontMatter?.data.get('k')).toStrictEqual(readBack);
  });
});
