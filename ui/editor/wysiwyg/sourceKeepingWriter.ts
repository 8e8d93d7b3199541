import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';

// The few fields of a Markdown syntax tree's top-level node read here.
export interface SyntaxBlock {
  type: string;
  // With the type, which node a list becomes.
  ordered?: boolean | null;
  position?: { start: { offset?: number }; end: { offset?: number } };
}

// The top-level nodes of a text as the editor reads it, after its own
// transforms (which drop link definitions, for instance).
export type ParseBlocks = (text: string) => SyntaxBlock[];

// Work done a step at a time: the generator stops before each step that
// costs (one parse or one serialization of a few blocks), so a caller can
// spread a long document's write over several tasks and let the page draw
// between them.
export type Steps<T> = Generator<void, T, void>;

export type Serialize = (doc: ProseNode) => string;

export interface WriteMarkdown {
  (doc: ProseNode): string;
  // The same write, a step at a time.
  steps(doc: ProseNode): Steps<string>;
}

// Blocks gone through in one step, between two stops, where a step walks
// all of them (cutting the loaded text, lining the document up with it,
// joining the pieces).
const blocksPerStep = 2000;

// A loaded text cut at its top-level blocks: each block's source with its
// node, and, as items without a node, the text between blocks that makes no
// node (link definitions). `spaces[i]` is the white space before `items[i]`;
// the last one ends the text.
interface Layout {
  items: { text: string; node: ProseNode | null }[];
  spaces: string[];
  itemOfNode: Map<ProseNode, number>;
}

// A piece of the text to write: a loaded item written back as it was
// (`loaded` its index), or changed blocks as the serializer writes them
// (`replaced` the last loaded block they took the place of, or -1).
interface Piece {
  text: string;
  loaded: number;
  replaced: number;
}

interface MarkdownSpec {
  parseMarkdown?: { match: (block: SyntaxBlock) => boolean };
}

const blockSeparator = '\n\n';

// Writes a document as the loaded text with only the top-level blocks that
// changed written anew, so an edit never rewrites what the user did not touch
// (bullets, setext headings, indented code, reference links, tables...).
// Blocks are compared with the loaded ones by identity, which ProseMirror
// keeps for every block a transaction leaves alone, or by value at the
// expected place. When the loaded text cannot be lined up with the loaded
// document, or a changed block cannot be put between its neighbours without
// changing how they read, the whole document is serialized.
//
// `loadedBlocks` are the top-level nodes the editor read `text` as (null when
// unknown); `parseBlocks` reads the few blocks around a change.
export function sourceKeepingWriter(
  text: string,
  loaded: ProseNode,
  loadedBlocks: SyntaxBlock[] | null,
  parseBlocks: ParseBlocks,
  serialize: Serialize,
): WriteMarkdown {
  // Made on the first write: an editor only looked at costs nothing.
  let layout: Layout | null | undefined;
  const shapes = new Map<number, string[]>();
  function* steps(doc: ProseNode): Steps<string> {
    if (layout === undefined) layout = loadedBlocks ? yield* readLayout(text, loaded, loadedBlocks) : null;
    if (!layout) return serialize(doc);
    const pieces = yield* cutIntoPieces(doc, layout, serialize);
    return (pieces.length > 0 && (yield* joinPieces(pieces, layout, parseBlocks, shapes))) || serialize(doc);
  }
  return Object.assign((doc: ProseNode) => finish(steps(doc)), { steps });
}

function finish<T>(steps: Steps<T>): T {
  for (;;) {
    const next = steps.next();
    if (next.done) return next.value;
  }
}

function* readLayout(text: string, doc: ProseNode, blocks: SyntaxBlock[]): Steps<Layout | null> {
  const layout: Layout = { items: [], spaces: [], itemOfNode: new Map() };
  // A text without blocks shows as one empty paragraph of the editor's own.
  const onlyFiller = blocks.length === 0 && doc.childCount === 1 && doc.child(0).content.size === 0;
  if (blocks.length !== doc.childCount && !onlyFiller) return null;
  let at = 0;
  for (const [index, block] of blocks.entries()) {
    if (index > 0 && index % blocksPerStep === 0) yield;
    const start = block.position?.start.offset;
    const end = block.position?.end.offset;
    const node = doc.child(index);
    const spec = node.type.spec as MarkdownSpec;
    if (start === undefined || end === undefined || start < at || end < start || !spec.parseMarkdown?.match(block)) return null;
    addGap(layout, text.slice(at, start));
    layout.itemOfNode.set(node, layout.items.length);
    layout.items.push({ text: text.slice(start, end), node });
    at = end;
  }
  addGap(layout, text.slice(at));
  return layout;
}

// A gap's lines holding more than white space become an item of their own.
function addGap(layout: Layout, gap: string): void {
  const first = gap.search(/\S/);
  if (first < 0) {
    layout.spaces.push(gap);
    return;
  }
  const coreStart = gap.lastIndexOf('\n', first) + 1;
  const lineEnd = gap.indexOf('\n', gap.trimEnd().length);
  const coreEnd = lineEnd < 0 ? gap.length : lineEnd;
  layout.spaces.push(gap.slice(0, coreStart));
  layout.items.push({ text: gap.slice(coreStart, coreEnd), node: null });
  layout.spaces.push(gap.slice(coreEnd));
}

// Walks the document's blocks against the loaded items. Loaded blocks passed
// over are gone; the changed blocks met meanwhile take the place of the last
// of them, and the loaded items without a node all stay.
function* cutIntoPieces(doc: ProseNode, layout: Layout, serialize: Serialize): Steps<Piece[]> {
  const { items } = layout;
  const pieces: Piece[] = [];
  let next = 0;
  let run: ProseNode[] = [];

  function* addRun(replaced: number): Steps<void> {
    if (run.length === 0) return;
    yield;
    // An empty last paragraph writes nothing.
    const written = serialize(doc.copy(Fragment.fromArray(run))).replace(/\n+$/, '');
    if (written.trim() !== '') pieces.push({ text: written, loaded: -1, replaced });
    run = [];
  }
  function* passTo(stop: number): Steps<void> {
    let replaced = -1;
    for (let index = next; index < stop; index += 1) if (items[index].node) replaced = index;
    if (replaced < 0) yield* addRun(-1);
    for (let index = next; index < stop; index += 1) {
      if (!items[index].node) pieces.push({ text: items[index].text, loaded: index, replaced: -1 });
      if (index === replaced) yield* addRun(replaced);
    }
    next = stop;
  }
  const keptAt = (node: ProseNode): number => {
    const same = layout.itemOfNode.get(node);
    if (same !== undefined && same >= next) return same;
    let expected = next;
    while (expected < items.length && !items[expected].node) expected += 1;
    return expected < items.length && items[expected].node!.eq(node) ? expected : -1;
  };

  for (let index = 0; index < doc.childCount; index += 1) {
    if (index > 0 && index % blocksPerStep === 0) yield;
    const node = doc.child(index);
    const at = keptAt(node);
    if (at < 0) {
      run.push(node);
      continue;
    }
    yield* passTo(at);
    pieces.push({ text: items[at].text, loaded: at, replaced: -1 });
    next = at + 1;
  }
  yield* passTo(items.length);
  return pieces;
}

function* joinPieces(pieces: Piece[], layout: Layout, parseBlocks: ParseBlocks, shapes: Map<number, string[]>): Steps<string | null> {
  const { spaces } = layout;
  const written = new Map<Piece, string[]>();
  const shape = (piece: Piece) => shapeOf(piece, parseBlocks, shapes, written);
  const first = pieces[0];
  // Joined once at the end: a text grown by one piece at a time would be
  // copied into one string later, by whatever reads it first.
  const parts = [first.loaded === 0 ? spaces[0] : upToLastLineBreak(spaces[0])];
  for (const [index, piece] of pieces.entries()) {
    if (index > 0 && index % blocksPerStep === 0) yield;
    parts.push(piece.text);
    const following = pieces[index + 1];
    if (!following) break;
    // Loaded neighbours keep the space between them.
    const kept = piece.loaded >= 0 && following.loaded === piece.loaded + 1;
    const space = kept ? spaces[following.loaded] : yield* spaceBetween(piece, following, layout, shape);
    if (space === null) return null;
    parts.push(space);
  }
  parts.push(ending(pieces[pieces.length - 1], layout));
  return parts.join('');
}

// A loaded last item keeps the text's end. Without loaded items, the one
// space is the text's start and the end is the serializer's.
function ending(last: Piece, { items, spaces }: Layout): string {
  const end = spaces[spaces.length - 1];
  if (last.loaded >= 0 && last.loaded === items.length - 1) return end;
  return items.length === 0 ? '\n' : fromFirstLineBreak(end);
}

// A changed piece keeps the space it had on that side when it took the place
// of a loaded block, otherwise it gets the serializer's blank line; either
// only when the two pieces read as the same blocks joined as apart.
function* spaceBetween(before: Piece, after: Piece, layout: Layout, shape: (piece: Piece) => Steps<string[]>): Steps<string | null> {
  const { spaces } = layout;
  const candidates: string[] = [];
  if (after.replaced >= 0 && before.loaded >= 0 && before.loaded === after.replaced - 1) {
    candidates.push(upToLastLineBreak(spaces[after.replaced]));
  }
  if (before.replaced >= 0 && after.loaded === before.replaced + 1) candidates.push(fromFirstLineBreak(spaces[after.loaded]));
  candidates.push(blockSeparator);
  const apart = [...(yield* shape(before)), ...(yield* shape(after))].join();
  for (const space of candidates) {
    if (!space.includes('\n')) continue;
    const joined = yield* shape({ text: before.text + space + after.text, loaded: -1, replaced: -1 });
    if (joined.join() === apart) return space;
  }
  return null;
}

// The types of the top-level blocks a piece reads as: kept in `shapes` by
// loaded item, and in `written` by piece for the rest of one write.
function* shapeOf(piece: Piece, parseBlocks: ParseBlocks, shapes: Map<number, string[]>, written: Map<Piece, string[]>): Steps<string[]> {
  const kept = piece.loaded >= 0 ? shapes.get(piece.loaded) : written.get(piece);
  if (kept) return kept;
  yield;
  const shape = parseBlocks(piece.text).map((block) => block.type);
  if (piece.loaded >= 0) shapes.set(piece.loaded, shape);
  else written.set(piece, shape);
  return shape;
}

function upToLastLineBreak(space: string): string {
  return space.slice(0, space.lastIndexOf('\n') + 1);
}

function fromFirstLineBreak(space: string): string {
  const at = space.indexOf('\n');
  return at < 0 ? '' : space.slice(at);
}
