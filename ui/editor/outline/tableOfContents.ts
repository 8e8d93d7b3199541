import { extractHeadings as outlineHeadings } from './headings';

// The table of contents the command palette inserts: a list of links to the
// document's headings as the outline finds them, placed after the front
// matter or before the first heading.

export interface TocHeading {
  level: number;
  text: string;
  slug: string;
}

const anyHeadingLine = /^#{1,6}\s+/;
const ruleLine = /^---\s*$/;
// Blanks after the dashes, within the one line.
const ruleLineWithEnd = /^---[^\S\n]*\n/;
const tocTitle = '## 目录';

// The link target of a heading: lower case, trimmed, every run of blanks one
// "-"; punctuation stays.
export function tocSlug(text: string): string {
  return text.toLowerCase().trim().replace(/\s+/g, '-');
}

export function extractHeadings(text: string): TocHeading[] {
  return outlineHeadings(text).map(({ level, text: heading }) => ({ level, text: heading, slug: tocSlug(heading) }));
}

// "" when no heading is of `maxLevel` or less.
export function buildToc(headings: TocHeading[], maxLevel = 3): string {
  const listed = headings.filter((heading) => heading.level <= maxLevel);
  if (listed.length === 0) return '';
  const entries = listed.map(
    (heading) => `${'  '.repeat(heading.level - 1)}- [${heading.text}](#${heading.slug})`,
  );
  return `${[tocTitle, '', ...entries].join('\n')}\n`;
}

// The line before which the table goes when no closing rule decides it:
// right after the first rule line, or at the first heading, whichever comes
// first; else the top.
function firstLandmark(lines: string[]): number {
  for (const [index, line] of lines.entries()) {
    if (ruleLine.test(line)) return index + 1;
    if (anyHeadingLine.test(line)) return index;
  }
  return 0;
}

// A "---" line after the first three characters ends a front matter block
// (or is a thematic break): the table goes right after it, past a second
// rule line that follows at once.
function afterClosingRule(text: string): number | null {
  const found = text.indexOf('---\n', 3);
  if (found === -1) return null;
  let position = found + 4;
  const following = ruleLineWithEnd.exec(text.slice(position));
  if (following) position += following[0].length;
  return text.slice(0, position).split('\n').length - 1;
}

export function insertToc(text: string, maxLevel = 3): string {
  const toc = buildToc(extractHeadings(text), maxLevel);
  if (toc === '') return text;
  const lines = text.split('\n');
  const position = afterClosingRule(text) ?? firstLandmark(lines);
  lines.splice(position, 0, toc);
  return lines.join('\n');
}
