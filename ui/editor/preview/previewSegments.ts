import type { Links, Token } from 'marked';
import { HtmlNesting } from './htmlNesting';
import { MarkdownBlocks, type MarkdownBlock } from './markdownBlocks';
import { collectLinks, sameLinks } from './markdownTokens';
import { createPreviewLexer, renderTokens } from './previewMarked';
import { sanitizePreviewPieces } from './renderPreview';

// A run of top-level blocks rendered and sanitised together: one block, or
// as many as it takes until the document's raw HTML closes what it opened.
// The same object stands for the same run of blocks from one text to the
// next, so that only new runs have to reach the page.
export interface PreviewSegment {
  // The sanitised nodes, kept as they came: the page gets copies.
  readonly content: DocumentFragment;
}

interface RenderedSegment extends PreviewSegment {
  content: DocumentFragment;
  readonly raws: string[];
  readonly types: string[];
  // Whether its blocks leave nothing open; a segment that the end of the
  // text cut short stands only for the end of a text.
  readonly closed: boolean;
}

// Segments by the raw text of their first block.
type SegmentIndex = Map<string, RenderedSegment[]>;

function fitsAt(segment: RenderedSegment, blocks: MarkdownBlock[], index: number): boolean {
  if (!segment.closed && index + segment.raws.length !== blocks.length) return false;
  return segment.raws.every((raw, k) => {
    const token = blocks[index + k]?.token;
    return token?.raw === raw && token.type === segment.types[k];
  });
}

// A segment made of the blocks from `index` on, if there is one.
function findSegment(segments: SegmentIndex, blocks: MarkdownBlock[], index: number): RenderedSegment | undefined {
  return segments.get(blocks[index].token.raw)?.find((segment) => fitsAt(segment, blocks, index));
}

function addToIndex(segments: SegmentIndex, segment: RenderedSegment): void {
  const sameStart = segments.get(segment.raws[0]);
  if (!sameStart) segments.set(segment.raws[0], [segment]);
  else if (!sameStart.includes(segment)) sameStart.push(segment);
}

// The segments of a text from its start: all of them once `complete`.
export interface PreviewRendering {
  readonly segments: readonly PreviewSegment[];
  readonly complete: boolean;
}

// The preview as segments, each rendered once and reused while its blocks
// are unchanged. Joined, the segments' nodes are exactly what `renderPreview`
// of the text parses into.
export class PreviewSegments {
  #blocks = new MarkdownBlocks();
  #links: Links = Object.create(null);
  #segments: SegmentIndex = new Map();

  // Renders the segments of `text` until they are all there, or until
  // `deadline` (a `performance.now()` time) has passed once at least one new
  // segment was rendered. Rendering the same text again goes on where the
  // last one stopped.
  render(text: string, deadline = Infinity): PreviewRendering {
    const blocks = this.#blocks.update(text);
    if (!blocks) {
      const pieces = sanitizePreviewPieces([renderTokens(createPreviewLexer().lex(text))]);
      return { segments: pieces.map((content) => ({ content })), complete: true };
    }
    this.#followLinks(blocks);
    const segments: RenderedSegment[] = [];
    // One object stands for every run of the same blocks, in this text too.
    const shown: SegmentIndex = new Map();
    const fresh: { segment: RenderedSegment; html: string }[] = [];
    let index = 0;
    while (index < blocks.length && (fresh.length === 0 || performance.now() < deadline)) {
      let segment = findSegment(shown, blocks, index) ?? findSegment(this.#segments, blocks, index);
      if (!segment) {
        const { tokens, closed } = this.#lexFrom(blocks, index);
        segment = {
          content: new DocumentFragment(),
          raws: tokens.map((token) => token.raw),
          types: tokens.map((token) => token.type),
          closed,
        };
        fresh.push({ segment, html: renderTokens(tokens) });
      }
      segments.push(segment);
      addToIndex(shown, segment);
      index += segment.raws.length;
    }
    const sanitised = sanitizePreviewPieces(fresh.map((piece) => piece.html));
    fresh.forEach((piece, k) => (piece.segment.content = sanitised[k]));
    this.#segments = shown;
    return { segments, complete: index === blocks.length };
  }

  // Reference links resolve against the whole document: a changed
  // definition can change any block.
  #followLinks(blocks: MarkdownBlock[]): void {
    const links = collectLinks(blocks.map((block) => block.definitions));
    if (!sameLinks(links, this.#links)) this.#segments.clear();
    this.#links = links;
  }

  // Lexes the blocks from `index` on, inline state flowing from one to the
  // next as in marked, until both marked (no link left open by raw HTML) and
  // the page's parser (no element left open) are back at the top level.
  #lexFrom(blocks: MarkdownBlock[], index: number): { tokens: Token[]; closed: boolean } {
    const lexer = createPreviewLexer();
    lexer.tokens.links = this.#links;
    const nesting = new HtmlNesting();
    const tokens: Token[] = [];
    let closed: boolean;
    do {
      const block = blocks[index + tokens.length];
      for (const run of block.runs) {
        run.tokens.splice(0, run.tokens.length, ...run.initial);
        lexer.state.inRawBlock = false;
        lexer.inlineTokens(run.src, run.tokens);
      }
      nesting.addBlock(block.token);
      tokens.push(block.token);
      closed = !nesting.open && !lexer.state.inLink;
    } while (index + tokens.length < blocks.length && !closed);
    return { tokens, closed };
  }
}
