import remarkGfm from 'remark-gfm';
import remarkParse from 'remark-parse';
import { unified } from 'unified';

// Reads one piece of a long text into a Markdown syntax tree, as the editor's
// own parser (remark with GFM, which brings the only syntax extensions the
// editor's parser has) would read it inside the whole text. It runs in a
// worker, so it gives back plain data; the editor's transforms and the
// conversion to its document run afterwards, with the editor's own processor
// and schema.

// The few fields of a syntax tree node that are read or carried here.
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

export interface PieceResult {
  start: number;
  end: number;
  // The piece's top-level nodes. Offsets are of the whole text, and kept only
  // where something reads them: on top-level nodes and on emphasis and
  // strong nodes (whose marker character the editor looks up).
  blocks: TreeNode[];
  // The preamble's link definitions, to resolve the piece's references.
  preambleLinks: TreeNode[];
  // The definitions the preamble turned out to hold, and those of the piece.
  preambleDefinitions: DefinitionKey[];
  definitions: DefinitionKey[];
  // A block of the piece runs on to its end: a fence or an HTML block left
  // open, which the text after the piece would have continued.
  endsOpen: boolean;
  // A block begun in the preamble went on into the piece.
  joinsPreamble: boolean;
}

const processor = unified().use(remarkParse).use(remarkGfm);

export function parseMarkdownPiece({ piece, start, preamble }: PieceRequest): PieceResult {
  const read = preamble + piece;
  const tree = processor.parse(read) as TreeNode;
  const shift = start - preamble.length;
  const nodes = tree.children ?? [];
  const inPiece = nodes.filter((node) => offsetOf(node, 'start') >= preamble.length);
  const inPreamble = nodes.filter((node) => offsetOf(node, 'start') < preamble.length);
  const joinsPreamble = inPreamble.some((node) => offsetOf(node, 'end') > preamble.length);
  const contentEnd = preamble.length + lastLineEnd(piece);
  const endsOpen = inPiece.some((node) => offsetOf(node, 'end') > contentEnd);
  // Read before the offsets go.
  const preambleDefinitions = definitionsIn(inPreamble, read);
  const definitions = definitionsIn(inPiece, read);
  return {
    start,
    end: start + piece.length,
    blocks: inPiece.map((node) => keepReadOffsets(node, shift)),
    preambleLinks: inPreamble.filter((node) => node.type === 'definition').map((node) => keepReadOffsets(node, 0)),
    preambleDefinitions,
    definitions,
    endsOpen,
    joinsPreamble,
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

function keepReadOffsets(node: TreeNode, shift: number): TreeNode {
  const shifted = (offset: number | undefined) => (offset === undefined ? undefined : offset + shift);
  const { position } = node;
  if (position) {
    node.position = { start: { offset: shifted(position.start.offset) }, end: { offset: shifted(position.end.offset) } };
  }
  const pending = [...(node.children ?? [])];
  for (let child = pending.pop(); child; child = pending.pop()) {
    const start = child.position?.start.offset;
    if ((child.type === 'emphasis' || child.type === 'strong') && start !== undefined) {
      child.position = { start: { offset: start + shift }, end: { offset: undefined } };
    } else {
      delete child.position;
    }
    if (child.children) pending.push(...child.children);
  }
  return node;
}

// Every definition at or under `nodes`, in the text's order; `source` is
// read from `text`, the text the nodes were read from.
function definitionsIn(nodes: TreeNode[], text: string): DefinitionKey[] {
  const found: DefinitionKey[] = [];
  const visit = (node: TreeNode) => {
    if (node.type === 'definition') {
      const from = offsetOf(node, 'start');
      const to = offsetOf(node, 'end');
      const source = from >= 0 && to >= from ? text.slice(from, to) : '';
      found.push({ footnote: false, id: String(node.identifier), url: String(node.url), title: node.title as string | null, source });
    }
    if (node.type === 'footnoteDefinition') {
      found.push({ footnote: true, id: String(node.identifier), source: `[^${String(node.label)}]: x` });
    }
    node.children?.forEach(visit);
  };
  nodes.forEach(visit);
  return found;
}
