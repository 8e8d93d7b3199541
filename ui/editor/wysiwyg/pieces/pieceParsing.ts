import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { ParserState, type RemarkParser } from '@milkdown/kit/transformer';
import type { EditorReading } from '../milkdownReading';
import type { SyntaxBlock } from '../sourceKeepingWriter';

// Reads one piece of a long text into the WYSIWYG editor's document, as the
// editor reads it inside the whole text: remark's syntax tree, the editor's
// transforms, then its nodes. It runs in a worker, so it gives back plain
// data: the nodes as ProseMirror JSON, which the page only has to build.

// The few fields of a syntax tree node that are read here.
export interface TreeNode {
  type: string;
  children?: TreeNode[];
  position?: { start: { offset?: number }; end: { offset?: number } };
  [field: string]: unknown;
}

export interface PieceRequest {
  // The piece's text, which starts at `start` in the whole text.
  piece: string;
  start: number;
  // Definitions read in front of the piece (see `guessedPreamble`).
  preamble: string;
}

// A definition as it decides how references read: whether a label is
// defined, and a link's address and title.
export interface DefinitionKey {
  footnote: boolean;
  id: string;
  url?: string;
  title?: string | null;
  // The definition's text, to read in front of other pieces.
  source: string;
}

// A top-level node of the editor's document as ProseMirror JSON.
export type NodeJson = Record<string, unknown>;

export interface PieceResult {
  start: number;
  end: number;
  // The piece's top-level nodes in the editor, or null when they do not
  // match the piece's top-level syntax nodes one to one.
  nodes: NodeJson[] | null;
  // Those syntax nodes after the editor's transforms, with what the writer
  // that keeps the loaded text reads of them: the type that chooses their
  // node, and their offsets in the whole text.
  blocks: SyntaxBlock[];
  // The definitions the preamble turned out to hold, and those of the piece.
  preambleDefinitions: DefinitionKey[];
  definitions: DefinitionKey[];
  // A block of the piece runs on to its end: a fence or an HTML block left
  // open, which the text after the piece would have continued.
  endsOpen: boolean;
  // A block begun in the preamble went on into the piece.
  joinsPreamble: boolean;
}

export function parseMarkdownPiece({ piece, start, preamble }: PieceRequest, reading: EditorReading): PieceResult {
  const read = preamble + piece;
  const tree = reading.remark.parse(read) as unknown as TreeNode;
  const nodes = tree.children ?? [];
  const inPiece = nodes.filter((node) => offsetOf(node, 'start') >= preamble.length);
  const inPreamble = nodes.filter((node) => offsetOf(node, 'start') < preamble.length);
  const joinsPreamble = inPreamble.some((node) => offsetOf(node, 'end') > preamble.length);
  const contentEnd = preamble.length + lastLineEnd(piece);
  const endsOpen = inPiece.some((node) => offsetOf(node, 'end') > contentEnd);
  // Read before the transforms take the definitions out.
  const preambleDefinitions = definitionsIn(inPreamble, read);
  const definitions = definitionsIn(inPiece, read);
  // The preamble's link definitions go in front, so that the piece's
  // references resolve as in the whole text.
  const preambleLinks = inPreamble.filter((node) => node.type === 'definition');
  const converted = toNodes({ type: 'root', children: [...preambleLinks, ...inPiece] }, read, reading);
  const shift = start - preamble.length;
  return {
    start,
    end: start + piece.length,
    nodes: converted.nodes,
    blocks: converted.blocks.map((block) => syntaxBlock(block, shift)),
    preambleDefinitions,
    definitions,
    endsOpen,
    joinsPreamble,
  };
}

// The tree through the editor's transforms and into its nodes.
function toNodes(root: TreeNode, text: string, reading: EditorReading): { nodes: NodeJson[] | null; blocks: TreeNode[] } {
  const { doc, blocks } = transformedDocument(root, text, reading);
  if (blocks.length === 0) return { nodes: [], blocks };
  if (doc.childCount !== blocks.length) return { nodes: null, blocks };
  return { nodes: doc.content.toJSON() as NodeJson[], blocks };
}

// The editor's document of a syntax tree read from `text`, after the editor's
// transforms, with the transformed tree's top-level nodes.
export function transformedDocument(tree: TreeNode, text: string, { remark, schema }: EditorReading): { doc: ProseNode; blocks: TreeNode[] } {
  const done = remark.runSync(tree as never, text) as unknown as TreeNode;
  const given = { parse: () => done, runSync: (read: unknown) => read } as unknown as RemarkParser;
  return { doc: ParserState.create(schema, given)(''), blocks: done.children ?? [] };
}

function syntaxBlock({ type, ordered, position }: TreeNode, shift: number): SyntaxBlock {
  const shifted = (offset: number | undefined) => (offset === undefined ? undefined : offset + shift);
  return {
    type,
    ...(ordered === undefined ? {} : { ordered: ordered as boolean | null }),
    ...(position && { position: { start: { offset: shifted(position.start.offset) }, end: { offset: shifted(position.end.offset) } } }),
  };
}

function offsetOf(node: TreeNode, side: 'start' | 'end'): number {
  return node.position?.[side].offset ?? -1;
}

// The end of the last line holding more than white space.
function lastLineEnd(piece: string): number {
  const trimmed = piece.trimEnd();
  const lineEnd = piece.indexOf('\n', trimmed.length);
  return lineEnd < 0 ? piece.length : lineEnd;
}

// Every definition at or under `nodes`, in the text's order; `source` is
// read from `text`, the text the nodes were read from.
function definitionsIn(nodes: TreeNode[], text: string): DefinitionKey[] {
  const found: DefinitionKey[] = [];
  const pending = [...nodes].reverse();
  for (let node = pending.pop(); node; node = pending.pop()) {
    if (node.type === 'definition') {
      const from = offsetOf(node, 'start');
      const to = offsetOf(node, 'end');
      const source = from >= 0 && to >= from ? text.slice(from, to) : '';
      found.push({ footnote: false, id: String(node.identifier), url: String(node.url), title: node.title as string | null, source });
    }
    if (node.type === 'footnoteDefinition') {
      found.push({ footnote: true, id: String(node.identifier), source: `[^${String(node.label)}]: x` });
    }
    if (node.children) pending.push(...[...node.children].reverse());
  }
  return found;
}
