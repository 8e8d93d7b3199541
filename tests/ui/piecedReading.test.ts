// The WYSIWYG editor reads a long text in pieces: the document it builds
// must be the one a reading in one pass builds, and writing it back without
// an edit must give the text as it was loaded.
import { Editor, parserCtx, remarkCtx, rootCtx, schemaCtx, serializerCtx } from '@milkdown/kit/core';
import { headingIdGenerator } from '@milkdown/kit/preset/commonmark';
import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';
import type { Root } from '@milkdown/kit/transformer';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { benchmarkDocument, lastLine } from '../../bench/largeDocument.mjs';
import { editorText } from '../../ui/editor/document/lineEndings';
import { pieceStarts } from '../../ui/editor/wysiwyg/pieces/markdownPieces';
import { markdownPlugins, noHeadingId } from '../../ui/editor/wysiwyg/milkdownMarkdown';
import type { EditorReading } from '../../ui/editor/wysiwyg/milkdownReading';
import { pieceLengths, PiecedReading, type PieceLengths } from '../../ui/editor/wysiwyg/pieces/piecedReading';
import { directPieceParser } from '../../ui/editor/wysiwyg/pieces/pieceWorkers';
import { type SyntaxBlock, sourceKeepingWriter } from '../../ui/editor/wysiwyg/sourceKeepingWriter';

let editor: Editor;
let reading: EditorReading;

beforeAll(async () => {
  const root = document.createElement('div');
  document.body.append(root);
  editor = await Editor.make()
    .config((ctx) => {
      ctx.set(rootCtx, root);
      ctx.set(headingIdGenerator.key, noHeadingId);
    })
    .use(markdownPlugins)
    .create();
  reading = { remark: editor.ctx.get(remarkCtx), schema: editor.ctx.get(schemaCtx) };
});

afterAll(() => editor.destroy());

// Every place a piece may start, so that each boundary is tried.
const everyBoundary: PieceLengths = { first: 1, piece: 1 };

interface Pieced {
  doc: ProseNode;
  blocks: SyntaxBlock[];
  rounds: number;
  pieces: number;
}

// The text read in pieces as the editor does it: the first piece at once,
// the rest after it, or, in a second round, in place of it.
async function readPieced(text: string, lengths = everyBoundary): Promise<Pieced | null> {
  const pieced = PiecedReading.start(text, directPieceParser(), lengths);
  if (!pieced) return null;
  const first = pieced.first(reading);
  if (!first) return null;
  const rest = await pieced.rest(reading.schema);
  if (!rest) return null;
  const nodes = rest.replacesFirst ? rest.nodes : [...first.nodes, ...rest.nodes];
  const doc = reading.schema.topNodeType.create(null, Fragment.fromArray(nodes));
  return { doc, blocks: rest.blocks, rounds: rest.replacesFirst ? 2 : 1, pieces: pieced.pieces };
}

const onePass = (text: string) => editor.ctx.get(parserCtx)(text);

function writtenBack(text: string, doc: ProseNode, blocks: SyntaxBlock[]) {
  const remark = editor.ctx.get(remarkCtx);
  const parseBlocks = (part: string) => (remark.runSync(remark.parse(part), part) as Root).children;
  return sourceKeepingWriter(text, doc, blocks, parseBlocks, editor.ctx.get(serializerCtx));
}

const everyConstruct = [
  '# Heading one',
  '',
  'Setext heading',
  '==============',
  '',
  'A paragraph with **strong**, __strong too__, *em*, _em too_, `code`, ~~struck~~, a [link](https://a.example "T"),',
  'an ![image](pic.png), an autolink <https://b.example>, a bare www.c.example and a hard  ',
  'break, and a [[Wiki link]].',
  '',
  '- bullet one',
  '- bullet two',
  '  - nested',
  '',
  '1. first',
  '2. second',
  '',
  '7) seven',
  '',
  '- [ ] open task',
  '- [x] done task',
  '',
  '> A quote',
  '> > nested quote',
  '',
  '```ts',
  'const x = 1;',
  '```',
  '',
  '    indented code',
  '',
  '<div class="box">',
  'raw html',
  '</div>',
  '',
  '| left | right |',
  '| :--- | ----: |',
  '| a | b |',
  '',
  '***',
  '',
  '___',
  '',
  'Text with a note.[^n]',
  '',
  '[^n]: The note.',
  '',
  '<br />',
  '',
  'Last paragraph.',
  '',
].join('\n');

const farDefinitions = [
  'Uses [far] and [Far][far] and ![pic][far-pic] and [dup].',
  '',
  'More text [not defined] here.',
  '',
  ...Array.from({ length: 20 }, (_, i) => `Filler paragraph ${i}.\n`),
  '[dup]: https://first.example "First"',
  '',
  'Between.',
  '',
  '[far]: https://far.example',
  '[far-pic]: pic.png "A picture"',
  '',
  '[dup]: https://second.example "Second"',
  '',
  'Uses [dup] again.',
  '',
].join('\n');

const looseList = [
  'Intro.',
  '',
  '- one',
  '',
  '  continued one',
  '',
  '- two',
  '',
  '',
  '- three',
  '',
  '1. a',
  '',
  '2. b',
  '',
  'After.',
  '',
].join('\n');

const fenceWithBlankAndHeading = [
  'Before [fake] and [real].',
  '',
  '```md',
  'inside',
  '',
  '# Not a heading',
  '',
  '[fake]: https://fake.example',
  '',
  '- not a list',
  '```',
  '',
  '~~~~',
  '```',
  '',
  'still code',
  '~~~~',
  '',
  '[real]: https://real.example',
  '',
  'After the fences.',
  '',
].join('\n');

const footnotes = [
  'A call[^1] and another[^second] before their notes.',
  '',
  'Text between.',
  '',
  '[^1]: The first note,',
  '',
  '    with a second paragraph.',
  '',
  'More text.',
  '',
  '[^second]: The second note.',
  '',
  '[^unused]: Never called.',
  '',
  'The end[^1].',
  '',
].join('\n');

const crlf = editorText('# Title\r\n\r\nOne line\r\nsecond line\r\n\r\n- a\r\n\r\n- b\r\n\r\n```\r\ncode\r\n\r\n# x\r\n```\r\n\r\nEnd [r].\r\n\r\n[r]: /r\r\n');

const htmlAcrossBlankLines = [
  'Before.',
  '',
  '<!--',
  'a comment',
  '',
  'Not a paragraph',
  '-->',
  '',
  '<pre>',
  '',
  'pre text',
  '</pre>',
  '',
  'After.',
  '',
].join('\n');

// The scan takes the indented fence for an open one; the parse of the piece
// tells otherwise, or the whole falls back.
const fenceInListItem = ['- item', '  ```', '  code', '', '```', 'real fence', '', 'with blank', '', '```', '', 'End.', ''].join('\n');

const unclosedFence = ['Start.', '', '```', 'open to the end', '', 'Still code.', ''].join('\n');

const definitionInQuote = ['Uses [quoted].', '', '> [quoted]: https://q.example', '', 'After.', ''].join('\n');

const footnoteThenIndentedStart = ['    code at the start', '', 'Call[^a].', '', '[^a]: Note.', ''].join('\n');

// name, text, whether pieces are read (rather than one pass), rounds
const documents: [string, string, boolean, number][] = [
  ['every construct', everyConstruct, true, 1],
  ['definitions far from their use, the first of two winning', farDefinitions, true, 1],
  ['a list with blank lines', looseList, true, 1],
  ['fences holding a blank line, a heading-like line and a definition-like line', fenceWithBlankAndHeading, true, 2],
  ['footnotes before their definitions', footnotes, true, 1],
  ['CRLF line endings, as the editor gets them', crlf, true, 1],
  ['HTML blocks across blank lines', htmlAcrossBlankLines, true, 1],
  ['a fence in a list item before a top-level fence', fenceInListItem, false, 0],
  ['a fence open to the end', unclosedFence, true, 1],
  ['a definition in a block quote', definitionInQuote, true, 2],
  ['indented code at the start and a footnote', footnoteThenIndentedStart, true, 1],
];

describe('reading a text in pieces', () => {
  it.each(documents)('builds the document of one pass for %s', async (_name, text, readInPieces, rounds) => {
    const pieced = await readPieced(text);
    expect(pieced !== null).toBe(readInPieces);
    if (!pieced) return;
    expect(pieced.doc.toJSON()).toStrictEqual(onePass(text).toJSON());
    expect(pieced.rounds).toBe(rounds);
    expect(pieced.pieces).toBeGreaterThan(1);
  });

  it.each(documents.filter(([, , readInPieces]) => readInPieces))('writes %s back unchanged', async (_name, text) => {
    const pieced = (await readPieced(text))!;
    expect(writtenBack(text, pieced.doc, pieced.blocks)(pieced.doc)).toBe(text);
  });

  it('never starts a piece inside a fence, an HTML block or a list', () => {
    const text = [fenceWithBlankAndHeading, looseList, htmlAcrossBlankLines, fenceInListItem].join('\n');
    const starts = pieceStarts(text).map((at) => text.slice(at, text.indexOf('\n', at)));
    expect(starts).toStrictEqual([
      '```md',
      '~~~~',
      '[real]: https://real.example',
      'After the fences.',
      'Intro.',
      'After.',
      'Before.',
      '<!--',
      '<pre>',
      'After.',
      // The indented fence is taken for an open one up to the next fence,
      // so the scan goes wrong here; the parse tells (see above).
      'with blank',
      '```',
    ]);
  });

  it('builds the benchmark document of one pass, and writes it back unchanged or with an edit at its end', async () => {
    const text = benchmarkDocument();
    const pieced = await readPieced(text, pieceLengths(text.length, 4));
    expect(pieced).not.toBeNull();
    const { doc, blocks, pieces } = pieced!;
    expect(pieces).toBeGreaterThan(4);
    expect(doc.toJSON()).toStrictEqual(onePass(text).toJSON());
    const write = writtenBack(text, doc, blocks);
    expect(write(doc)).toBe(text);
    const last = doc.lastChild!;
    const changedLast = last.type.create(null, reading.schema.text(`${lastLine} More.`));
    const edited = doc.copy(doc.content.replaceChild(doc.childCount - 1, changedLast));
    expect(write(edited)).toBe(`${text} More.`);
  }, 600_000);
});
