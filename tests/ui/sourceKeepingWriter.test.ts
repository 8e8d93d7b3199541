import { editorViewCtx, parserCtx, remarkCtx, serializerCtx } from '@milkdown/kit/core';
import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';
import type { Root } from '@milkdown/kit/transformer';
import { afterAll, describe, expect, it } from 'vitest';
import { sourceKeepingWriter } from '../../ui/editor/wysiwyg/sourceKeepingWriter';
import { bareEditor } from './bareMilkdown';

const editor = await bareEditor();
const parse = editor.ctx.get(parserCtx);
const serialize = editor.ctx.get(serializerCtx);
const remark = editor.ctx.get(remarkCtx);
const parseBlocks = (text: string) => (remark.runSync(remark.parse(text), text) as Root).children;
const schema = editor.ctx.get(editorViewCtx).state.schema;

afterAll(() => editor.destroy());

// Blocks the serializer writes otherwise than they were typed, so a block
// written anew shows.
const text = ['Intro  \nline', '', '* star', '* list', '', 'Head', '====', '', 'Middle.', '', '    indented', '', '1) one', '', 'End.', ''].join('\n');

const paragraph = (words: string) => schema.node('paragraph', null, [schema.text(words)]);

const withBlocks = (doc: ProseNode, change: (blocks: ProseNode[]) => ProseNode[]) => {
  const blocks: ProseNode[] = [];
  doc.forEach((block) => blocks.push(block));
  return doc.copy(Fragment.fromArray(change(blocks)));
};

// Each edit replaces, removes or adds top-level blocks of the loaded
// document: intro, list, heading, middle, code, ordered list, end.
const edits: [string, (doc: ProseNode) => ProseNode, string][] = [
  ['a paragraph in the middle changed', (doc) => withBlocks(doc, (blocks) => blocks.with(3, paragraph('Middle changed.'))), 'Middle changed.'],
  ['a block removed', (doc) => withBlocks(doc, (blocks) => blocks.toSpliced(4, 1)), 'Middle.\n\n1) one'],
  ['a block added at the end', (doc) => withBlocks(doc, (blocks) => [...blocks, paragraph('Added.')]), 'End.\n\nAdded.\n'],
  ['the first block changed', (doc) => withBlocks(doc, (blocks) => blocks.with(0, paragraph('New intro'))), 'New intro\n\n* star'],
];

// Runs a write a step at a time; answers its text and the most parses and
// serializations made within one step.
function stepped(write: ReturnType<typeof sourceKeepingWriter>, doc: ProseNode, calls: { count: number }): { text: string; most: number } {
  const steps = write.steps(doc);
  let most = 0;
  for (;;) {
    calls.count = 0;
    const next = steps.next();
    most = Math.max(most, calls.count);
    if (next.done) return { text: next.value, most };
  }
}

describe('sourceKeepingWriter, a step at a time', () => {
  it.each(edits)('%s: one parse or serialization per step, the same text as in one go', (_name, edit, expected) => {
    const loaded = parse(text) as ProseNode;
    const edited = edit(loaded);
    const calls = { count: 0 };
    const counted = sourceKeepingWriter(
      text,
      loaded,
      parseBlocks(text),
      (markdown) => {
        calls.count += 1;
        return parseBlocks(markdown);
      },
      (doc) => {
        calls.count += 1;
        return serialize(doc);
      },
    );
    const { text: written, most } = stepped(counted, edited, calls);
    expect(most).toBeLessThanOrEqual(1);
    expect(written).toBe(sourceKeepingWriter(text, loaded, parseBlocks(text), parseBlocks, serialize)(edited));
    expect(written).toContain(expected);
    // Blocks left alone keep their source.
    expect(written).toContain('* star\n* list');
    // A second write reuses what the first one read and gives the same text.
    expect(stepped(counted, edited, calls).text).toBe(written);
  });

  it('stops on its way through the blocks of a long document', () => {
    const long = Array.from({ length: 2100 }, (_, k) => `p${k}`).join('\n\n');
    const loaded = parse(long) as ProseNode;
    const calls = { count: 0 };
    const counting = <T,>(work: (value: T) => unknown) => (value: T) => {
      calls.count += 1;
      return work(value);
    };
    const write = sourceKeepingWriter(long, loaded, parseBlocks(long), counting(parseBlocks) as typeof parseBlocks, counting(serialize) as typeof serialize);
    const steps = write.steps(loaded.copy(loaded.content.replaceChild(2099, paragraph('last'))));
    // Steps that neither parse nor serialize: those that only go through
    // blocks. Cutting the loaded text, lining the document up with it and
    // joining the pieces each stop on the way through 2,100 blocks, besides
    // the stops before the changed block is serialized and read.
    let walking = 0;
    for (;;) {
      calls.count = 0;
      const next = steps.next();
      if (next.done) {
        expect(next.value.endsWith('p2098\n\nlast')).toBe(true);
        break;
      }
      if (calls.count === 0) walking += 1;
    }
    expect(walking).toBeGreaterThanOrEqual(4);
  }, 30_000);
});
