import { Node as ProseNode, type Schema } from '@milkdown/kit/prose/model';
import { guessedPreamble, type PieceRange, preambleOf, splitMarkdown } from './markdownPieces';
import type { EditorReading } from '../milkdownReading';
import { type DefinitionKey, parseMarkdownPiece, type PieceRequest, type PieceResult } from './pieceParsing';
import type { SyntaxBlock } from '../sourceKeepingWriter';

// Reads a long text into the editor's document a piece at a time: the first
// piece here and now, the others elsewhere (workers) and all at once, each
// read there through the editor's own transforms into its nodes' JSON, and
// here only built, in order. Joined, the pieces are the document a reading
// in one pass makes; where that cannot be made sure of, the answer is null
// and the text is to be read in one pass.

export interface PieceParser {
  parse(request: PieceRequest): Promise<PieceResult>;
  close(): void;
}

// A piece as the editor's nodes, with the syntax tree's top-level nodes they
// came from (one each), for the writer that keeps the loaded text.
export interface ReadPiece {
  nodes: ProseNode[];
  blocks: SyntaxBlock[];
}

// Texts from this length on are read in pieces; shorter ones take less time
// in one pass than pieces take to come back.
export const piecedFrom = 100_000;

export function readsInPieces(text: string): boolean {
  return text.length >= piecedFrom;
}

// The least lengths of the first piece and of the others.
export interface PieceLengths {
  first: number;
  piece: number;
}

// The first piece about a screen of text, read before the editor is shown;
// the rest two pieces per parser, so that the parsers share the work evenly
// and the page builds one piece's nodes while the next is read.
export function pieceLengths(length: number, parsers: number): PieceLengths {
  return { first: 6_000, piece: Math.max(32_000, Math.ceil(length / (2 * Math.max(1, parsers)))) };
}

// The rest of a text read in pieces: the nodes that follow the first piece,
// or, when the first piece was read with the wrong definitions, the whole
// text's nodes to take its place; with the whole text's top-level syntax
// nodes.
export interface ReadRest {
  nodes: ProseNode[];
  replacesFirst: boolean;
  blocks: SyntaxBlock[];
}

export class PiecedReading {
  readonly #text: string;
  readonly #ranges: PieceRange[];
  readonly #parser: PieceParser;
  readonly #preamble: string;
  #sent: Promise<PieceResult>[];
  #cancelled = false;

  // Starts reading `text` in pieces, or answers null when it does not come
  // apart.
  static start(text: string, parser: PieceParser, lengths: PieceLengths): PiecedReading | null {
    const ranges = splitMarkdown(text, lengths.first, lengths.piece);
    return ranges ? new PiecedReading(text, ranges, parser) : null;
  }

  private constructor(text: string, ranges: PieceRange[], parser: PieceParser) {
    this.#text = text;
    this.#ranges = ranges;
    this.#parser = parser;
    this.#preamble = guessedPreamble(text);
    this.#sent = ranges.slice(1).map((range) => parser.parse(this.#request(range, this.#preamble)));
    // A piece given up on is no news.
    for (const sent of this.#sent) sent.catch(() => {});
  }

  // How many pieces the text came apart in.
  get pieces(): number {
    return this.#ranges.length;
  }

  #request(range: PieceRange, preamble: string): PieceRequest {
    return { piece: this.#text.slice(range.start, range.end), start: range.start, preamble };
  }

  #first: { result: PieceResult; piece: ReadPiece } | null = null;

  // The first piece, read here; null when it cannot stand for the text's
  // start.
  first(reading: EditorReading): ReadPiece | null {
    const result = parseMarkdownPiece(this.#request(this.#ranges[0], this.#preamble), reading);
    if (result.endsOpen || result.joinsPreamble) return null;
    const piece = builtNodes(result, reading.schema);
    this.#first = piece && { result, piece };
    return piece;
  }

  // The other pieces, built as they come after the first one; then, when
  // the guessed definitions were not the text's, all pieces again with the
  // right ones. Null when the text is to be read in one pass.
  async rest(schema: Schema): Promise<ReadRest | null> {
    try {
      return await this.#readRest(schema);
    } finally {
      this.#parser.close();
      // The pieces' answers, the size of the document several times over,
      // would stay as long as the editor that loaded them.
      this.#sent = [];
      this.#first = null;
    }
  }

  async #readRest(schema: Schema): Promise<ReadRest | null> {
    const first = this.#first;
    if (!first) return null;
    const round = await this.#round(this.#sent, schema);
    if (!round) return null;
    const definitions = [first.result, ...round.results].flatMap((result) => result.definitions);
    if (sameDefinitions(first.result.preambleDefinitions, definitions)) {
      return { nodes: round.nodes, replacesFirst: false, blocks: [...first.piece.blocks, ...round.blocks] };
    }
    const preamble = preambleFrom(definitions);
    const again = this.#ranges.map((range) => this.#parser.parse(this.#request(range, preamble)));
    const second = await this.#round(again, schema);
    if (!second || !sameDefinitions(second.results[0].preambleDefinitions, definitions)) return null;
    return { nodes: second.nodes, replacesFirst: true, blocks: second.blocks };
  }

  cancel(): void {
    this.#cancelled = true;
    this.#parser.close();
  }

  // The pieces' nodes, each piece built as soon as it is read, with a task
  // between two, so that the page answers input meanwhile.
  async #round(sent: Promise<PieceResult>[], schema: Schema): Promise<{ results: PieceResult[]; nodes: ProseNode[]; blocks: SyntaxBlock[] } | null> {
    const results: PieceResult[] = [];
    const nodes: ProseNode[] = [];
    const blocks: SyntaxBlock[] = [];
    for (const [index, pending] of sent.entries()) {
      let result: PieceResult;
      try {
        result = await pending;
      } catch {
        return null;
      }
      const last = index === sent.length - 1;
      if (this.#cancelled || result.joinsPreamble || (result.endsOpen && !last)) return null;
      const piece = builtNodes(result, schema);
      if (!piece) return null;
      results.push(result);
      nodes.push(...piece.nodes);
      blocks.push(...piece.blocks);
      await nextTask();
      if (this.#cancelled) return null;
    }
    return { results, nodes, blocks };
  }
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// The piece's nodes built from their JSON; null when the reading found
// they do not match the top-level syntax nodes one to one.
function builtNodes(result: PieceResult, schema: Schema): ReadPiece | null {
  if (!result.nodes) return null;
  return { nodes: result.nodes.map((json) => ProseNode.fromJSON(schema, json)), blocks: result.blocks };
}

// Whether the definitions read from a preamble decide references as those of
// the text do: the same labels defined, and for each link label the first
// definition's address and title.
function sameDefinitions(preamble: DefinitionKey[], text: DefinitionKey[]): boolean {
  const deciding = (definitions: DefinitionKey[]) => {
    const first = new Map<string, string>();
    for (const { footnote, id, url, title } of definitions) {
      const key = `${footnote ? '^' : ''}${id.toUpperCase()}`;
      if (!first.has(key)) first.set(key, footnote ? '' : JSON.stringify([url, title ?? null]));
    }
    return first;
  };
  const wanted = deciding(text);
  const given = deciding(preamble);
  return wanted.size === given.size && [...wanted].every(([key, value]) => given.get(key) === value);
}

// The preamble written from the text's own definitions, the first of each
// label.
function preambleFrom(definitions: DefinitionKey[]): string {
  const seen = new Set<string>();
  const footnotes: string[] = [];
  const links: string[] = [];
  for (const { footnote, id, source } of definitions) {
    const key = `${footnote ? '^' : ''}${id.toUpperCase()}`;
    if (seen.has(key)) continue;
    seen.add(key);
    (footnote ? footnotes : links).push(source);
  }
  return preambleOf(footnotes, links);
}
