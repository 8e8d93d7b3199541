// The headings of a Markdown text as its outline lists them: ATX lines only.
// Fences are not tracked, so a "#" line inside a code block counts too, and
// setext headings ("Title" over "=====") are left out.

export interface OutlineHeading {
  level: number;
  text: string;
  lineNum: number;
  index: number;
}

const headingLine = /^(#{1,6})\s+(.+)$/;

// A text as loaded from disk may still end its lines with CR LF until the
// editor reports it back with LF ends; its headings are the same.
const lineEnd = /\r?\n/;

export function extractHeadings(text: string): OutlineHeading[] {
  if (text === '') return [];
  const headings: OutlineHeading[] = [];
  text.split(lineEnd).forEach((line, lineNum) => {
    const match = headingLine.exec(line);
    if (match) headings.push({ level: match[1].length, text: match[2].trim(), lineNum, index: headings.length });
  });
  return headings;
}

// Whether two readings found the same headings, so that a rescan that finds
// nothing new keeps the list as it is and nothing is drawn again.
export function sameHeadings(a: readonly OutlineHeading[], b: readonly OutlineHeading[]): boolean {
  return (
    a.length === b.length &&
    a.every((heading, i) => {
      const other = b[i];
      return heading.level === other.level && heading.text === other.text && heading.lineNum === other.lineNum && heading.index === other.index;
    })
  );
}
