// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { blockTooLarge, wysiwygBlockLimit } from '../../ui/editor/wysiwyg/wysiwygLimit';

const words = (count: number) => 'word '.repeat(count);
const over = wysiwygBlockLimit / 5 + 100;
const paragraphs = (join: string) => Array.from({ length: 40 }, () => words(over / 20)).join(join);

describe('blockTooLarge', () => {
  it.each([
    { what: 'a small document', text: '# Title\n\nSome text.\n', large: false },
    { what: 'one long heading line', text: `# ${words(over)}END\n`, large: true },
    { what: 'one long paragraph over many lines', text: Array.from({ length: over / 10 }, () => words(10)).join('\n'), large: true },
    { what: 'many paragraphs apart by blank lines', text: paragraphs('\n\n'), large: false },
    { what: 'the same with Windows line ends', text: paragraphs('\r\n\r\n'), large: false },
    { what: 'a fence that never closes around them', text: `\`\`\`\n${paragraphs('\n\n')}`, large: true },
  ])('$what: $large', ({ text, large }) => {
    expect(text.length).toBeGreaterThan(large ? wysiwygBlockLimit : 0);
    expect(blockTooLarge(text) !== null).toBe(large);
  });

  it('answers the length of the block', () => {
    const line = `# ${words(over)}`;
    expect(blockTooLarge(`Intro\n\n${line}\n\nOutro\n`)).toBe(line.length + 2);
  });
});
