// Cuts a long Markdown text into pieces that read, each on its own, as the
// same top-level blocks they are part of in the whole text.
//
// A piece starts at a line that follows a blank line, is not indented and
// does not start a list item. Before such a line every paragraph, table,
// block quote and HTML block that a blank line ends is closed, and the line
// itself closes every list item, footnote definition and indented code
// block, since none of them goes on at the left margin; what can stay open
// is a fenced code block or an HTML block that waits for its own end, and the
// scan below tracks those. A list whose items are apart by blank lines stays
// in one piece, as the item that continues it is never a piece's start.
//
// The scan is only a guide: the parse of each piece tells whether the piece
// ended with a block still open (`endsOpen`), and a text whose pieces do not
// fit is read in one pass instead.

export interface PieceRange {
  start: number;
  end: number;
}

const listItemStart = /^(?:[-+*]|\d{1,9}[.)])(?:[ \t]|$)/;
const fenceOpening = /^ {0,3}(`{3,}|~{3,})(.*)$/;
const fenceClosing = /^ {0,3}(`{3,}|~{3,})[ \t]*$/;

// HTML blocks that a blank line does not end, with what ends each.
const waitingHtml: [RegExp, RegExp][] = [
  [/^ {0,3}<(?:script|pre|style|textarea)(?:[ \t>]|$)/i, /<\/(?:script|pre|style|textarea)>/i],
  [/^ {0,3}<!--/, /-->/],
  [/^ {0,3}<\?/, /\?>/],
  [/^ {0,3}<![A-Za-z]/, />/],
  [/^ {0,3}<!\[CDATA\[/, /\]\]>/],
];

type Open = { fence: string } | { htmlEnd: RegExp } | null;

// What a line leaves open after `open`.
function openAfter(line: string, open: Open): Open {
  if (open && 'fence' in open) {
    const closing = fenceClosing.exec(line);
    const fence = open.fence;
    return closing && closing[1][0] === fence[0] && closing[1].length >= fence.length ? null : open;
  }
  if (open) return open.htmlEnd.test(line) ? null : open;
  const opening = fenceOpening.exec(line);
  // A backtick fence's info text holds no backtick.
  if (opening && !(opening[1][0] === '`' && opening[2].includes('`'))) return { fence: opening[1] };
  for (const [start, end] of waitingHtml) {
    if (!start.test(line)) continue;
    const rest = line.slice(line.indexOf('<') + 1);
    return end.test(rest) ? null : { htmlEnd: end };
  }
  return null;
}

const isBlank = (line: string) => /^[ \t]*$/.test(line);

// The offsets where a piece may start, in order; the text's start excluded.
export function pieceStarts(text: string): number[] {
  const starts: number[] = [];
  let open: Open = null;
  let previousBlank = false;
  for (let at = 0; at < text.length; ) {
    const lineEnd = text.indexOf('\n', at);
    const end = lineEnd < 0 ? text.length : lineEnd;
    const line = text.slice(at, end);
    const blank = isBlank(line);
    if (!open && previousBlank && !blank && at > 0 && line[0] !== ' ' && line[0] !== '\t' && !listItemStart.test(line)) {
      starts.push(at);
    }
    open = openAfter(line, open);
    previousBlank = blank;
    at = end + 1;
  }
  return starts;
}

// The length of the longest stretch of the text that no piece start cuts:
// the most the WYSIWYG editor has to build in one go, however it is read.
// Line ends other than "\n" count as "\n" (such a text is read whole, but
// its blocks are no larger for that).
export function longestUnsplit(text: string): number {
  const lines = text.includes('\r') ? text.replace(/\r\n?/g, '\n') : text;
  let longest = 0;
  let start = 0;
  for (const at of [...pieceStarts(lines), lines.length]) {
    longest = Math.max(longest, at - start);
    start = at;
  }
  return longest;
}

// The text cut into a first piece of about `firstLength` characters, then
// pieces of about `pieceLength` each; null when it does not come apart (a
// line ending other than "\n" or a byte-order mark would read differently
// in a piece of its own).
export function splitMarkdown(text: string, firstLength: number, pieceLength: number): PieceRange[] | null {
  if (text.includes('\r') || text.startsWith('\uFEFF')) return null;
  const ranges: PieceRange[] = [];
  let start = 0;
  let wanted = firstLength;
  for (const at of pieceStarts(text)) {
    if (at - start < wanted) continue;
    ranges.push({ start, end: at });
    start = at;
    wanted = pieceLength;
  }
  ranges.push({ start, end: text.length });
  return ranges.length > 1 ? ranges : null;
}

// Lines that may begin a link reference or footnote definition.
const definitionLine = /^ {0,3}\[(?:[^\\\]\n]|\\.)+\]:.*$/gm;

// A guess at the text's definitions, written to go in front of each piece so
// that a reference reads as in the whole text: each candidate with the lines
// after it up to a blank line, footnote definitions as their label alone.
// The first definition of a label wins, as in the whole text. Whether the
// guess was right is told by the parse (see `sameDefinitions`).
export function guessedPreamble(text: string): string {
  const footnotes: string[] = [];
  const links: string[] = [];
  for (const match of text.matchAll(definitionLine)) {
    const line = match[0].trimStart();
    if (line.startsWith('[^')) {
      footnotes.push(`${line.slice(0, line.indexOf(']:') + 2)} x`);
      continue;
    }
    const blank = text.slice(match.index).search(/\n[ \t]*(?:\n|$)/);
    links.push(blank < 0 ? text.slice(match.index) : text.slice(match.index, match.index + blank));
  }
  return preambleOf(footnotes, links);
}

// Footnote definitions come first: a link definition or the closing comment,
// at the left margin, ends the last of them, so nothing of a piece is read
// as the footnote's content.
export function preambleOf(footnotes: string[], links: string[]): string {
  if (footnotes.length === 0 && links.length === 0) return '';
  return [...footnotes, ...links, '<!---->'].join('\n\n') + '\n\n';
}
