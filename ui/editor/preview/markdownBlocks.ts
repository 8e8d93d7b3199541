import type { Token, Tokens } from 'marked';
import { linkDefinitions } from './markdownTokens';
import { createPreviewLexer } from './previewMarked';

// One inline text of a block (a paragraph, a heading, a table cell...), kept
// so that it can be lexed again: `initial` is what its token list held before
// inline lexing (a task item's checkbox).
export interface InlineRun {
  src: string;
  tokens: Token[];
  initial: Token[];
}

// A top-level token of the document with where it starts in the text.
export interface MarkdownBlock {
  token: Token;
  start: number;
  runs: InlineRun[];
  definitions: Tokens.Def[];
}

// How many lines with text a block's extent may depend on beyond its end:
// marked decides where a block ends by looking at most two such lines ahead
// (a table's header and delimiter rows interrupting a paragraph). Lexing
// again starts twice that many lines before a change, and the new tokens are
// trusted up to twice that many lines before the end of what was lexed.
const LOOKAHEAD_MARGIN = 4;

// How far past a change the first lexing window reaches; it grows fourfold
// until the new tokens meet the old ones again.
const FIRST_REACH = 2048;

interface QueuedRun {
  src: string;
  tokens: Token[];
  owner: number;
}

function hasText(line: string): boolean {
  return /\S/.test(line);
}

// The start of the line holding `position` (lastIndexOf would look at
// index 0 for a negative start).
function lineStart(text: string, position: number): number {
  return position === 0 ? 0 : text.lastIndexOf('\n', position - 1) + 1;
}

// The first text position before `position` with `count` lines holding text
// between it and the start of `position`'s line.
function linesBack(text: string, position: number, count: number): number {
  let start = lineStart(text, position);
  for (let seen = 0; start > 0 && seen < count; ) {
    const previous = lineStart(text, start - 1);
    if (hasText(text.slice(previous, start - 1))) seen++;
    start = previous;
  }
  return start;
}

// The last index whose block starts at or before `position`.
function blockAt(blocks: MarkdownBlock[], position: number): number {
  let low = 0;
  let high = blocks.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (blocks[middle].start <= position) low = middle;
    else high = middle - 1;
  }
  return low;
}

// The first index at or after `from` whose block starts at or after `position`.
function firstBlockFrom(blocks: MarkdownBlock[], from: number, position: number): number {
  let low = from;
  let high = blocks.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (blocks[middle].start < position) low = middle + 1;
    else high = middle;
  }
  return low;
}

const CHUNK = 4096;

function commonPrefixLength(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let length = 0;
  while (length + CHUNK <= limit && a.slice(length, length + CHUNK) === b.slice(length, length + CHUNK)) {
    length += CHUNK;
  }
  while (length < limit && a.charCodeAt(length) === b.charCodeAt(length)) length++;
  return length;
}

function commonSuffixLength(a: string, b: string, limit: number): number {
  let length = 0;
  while (
    length + CHUNK <= limit &&
    a.slice(a.length - length - CHUNK, a.length - length) === b.slice(b.length - length - CHUNK, b.length - length)
  ) {
    length += CHUNK;
  }
  while (length < limit && a.charCodeAt(a.length - 1 - length) === b.charCodeAt(b.length - 1 - length)) length++;
  return length;
}

// Lexes text[from, to) into blocks, as marked would lex it after the token
// `previous`, or answers null when the result does not fit together: the
// text at `from` turned out to continue `previous`, or a token's raw text is
// not the piece of the text it stands for.
function lexRange(text: string, from: number, to: number, previous?: Token): MarkdownBlock[] | null {
  const lexer = createPreviewLexer();
  const context = previous ? { ...previous } : undefined;
  const top: Token[] = context ? [context] : [];
  lexer.inline = (src: string, tokens: Token[] = []) => {
    const run: QueuedRun = { src, tokens, owner: top.length };
    lexer.inlineQueue.push(run);
    return tokens;
  };
  try {
    // Marked joins a paragraph that directly follows another one into it.
    lexer.blockTokens(text.slice(from, to), top, true);
  } catch {
    // A token that would join `previous` reaches for inline work outside this range.
    return null;
  }
  if (context && context.raw !== previous?.raw) return null;
  const skipped = context ? 1 : 0;
  const blocks: MarkdownBlock[] = [];
  let position = from;
  for (const token of top.slice(skipped)) {
    if (!text.startsWith(token.raw, position)) return null;
    blocks.push({ token, start: position, runs: [], definitions: linkDefinitions(token) });
    position += token.raw.length;
  }
  if (position !== to) return null;
  for (const run of lexer.inlineQueue as QueuedRun[]) {
    const owner = blocks[Math.min(run.owner - skipped, blocks.length - 1)];
    owner?.runs.push({ src: run.src, tokens: run.tokens, initial: run.tokens.slice() });
  }
  return blocks;
}

// The document's top-level blocks, lexed again only around each change: from
// a few lines before it to where the new tokens line up with the old ones.
export class MarkdownBlocks {
  #text = '';
  #blocks: MarkdownBlock[] | null = [];

  // The blocks of `text`, or null when the text cannot be taken apart into
  // pieces of itself.
  update(text: string): MarkdownBlock[] | null {
    const normalised = text.includes('\r') ? text.replace(/\r\n|\r/g, '\n') : text;
    if (normalised !== this.#text) {
      this.#blocks = this.#relex(normalised) ?? lexRange(normalised, 0, normalised.length);
      this.#text = normalised;
    }
    return this.#blocks;
  }

  #relex(text: string): MarkdownBlock[] | null {
    const old = this.#text;
    const blocks = this.#blocks;
    if (!blocks || blocks.length === 0) return null;
    const prefix = commonPrefixLength(old, text);
    const suffix = commonSuffixLength(old, text, Math.min(old.length, text.length) - prefix);
    const change = { delta: text.length - old.length, end: text.length - suffix };
    const restart = blockAt(blocks, linesBack(old, prefix, LOOKAHEAD_MARGIN));
    const from = blocks[restart].start;
    const previous = blocks[restart - 1]?.token;
    const firstKept = firstBlockFrom(blocks, restart + 1, old.length - suffix);
    for (let reach = FIRST_REACH; ; reach *= 4) {
      const cut = firstBlockFrom(blocks, firstKept, change.end + reach - change.delta);
      const to = cut < blocks.length ? blocks[cut].start + change.delta : text.length;
      const fresh = lexRange(text, from, to, previous);
      if (!fresh) return null;
      if (to === text.length) return [...blocks.slice(0, restart), ...fresh];
      const joined = joinAtCommonBoundary(text, to, fresh, blocks, firstKept, change);
      if (joined) return [...blocks.slice(0, restart), ...joined];
    }
  }
}

// The fresh blocks up to the first boundary past the change where an old
// block started too, after a token of the same kind, followed by the old
// blocks from there; or null when there is no such boundary far enough from
// the window's end, where marked saw the text cut short.
function joinAtCommonBoundary(
  text: string,
  windowEnd: number,
  fresh: MarkdownBlock[],
  old: MarkdownBlock[],
  firstKept: number,
  change: { delta: number; end: number },
): MarkdownBlock[] | null {
  const lastTrusted = linesBack(text, windowEnd, LOOKAHEAD_MARGIN);
  let index = firstKept;
  for (let k = 1; k < fresh.length; k++) {
    const boundary = fresh[k].start;
    if (boundary < change.end) continue;
    if (boundary > lastTrusted) return null;
    index = firstBlockFrom(old, index, boundary - change.delta);
    if (index >= old.length) return null;
    if (old[index].start + change.delta !== boundary) continue;
    if (old[index - 1].token.type !== fresh[k - 1].token.type) continue;
    const kept = old.slice(index);
    for (const block of kept) block.start += change.delta;
    return [...fresh.slice(0, k), ...kept];
  }
  return null;
}
