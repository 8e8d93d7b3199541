import { parserCtx } from '@milkdown/kit/core';
import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { splitListItem, wrapInList } from '@milkdown/kit/prose/schema-list';
import { EditorState, TextSelection, type Transaction } from '@milkdown/kit/prose/state';
import { afterAll, describe, expect, it } from 'vitest';
import { listOrderPlugin } from '../../ui/editor/wysiwyg/listOrderPlugin';
import { bareEditor, textPos, viewPlugin } from './bareMilkdown';

// The editor's own preset, whose numbering plugin walks the whole document
// on every edit: the reference the incremental plugin must agree with.
const editor = await bareEditor();
const parse = editor.ctx.get(parserCtx);
const presetPlugin = viewPlugin(editor, 'MILKDOWN_KEEP_LIST_ORDER');

afterAll(() => editor.destroy());

type Edit = (state: EditorState) => Transaction;

// The position of the `nth` node of `type`.
function nodePos(doc: ProseNode, type: string, nth = 0): number {
  const found: number[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === type) found.push(pos);
  });
  if (found[nth] === undefined) throw new Error(`no ${type} #${nth}`);
  return found[nth];
}

const typeAt =
  (text: string, typed: string): Edit =>
  (state) =>
    state.tr.insertText(typed, textPos(state.doc, text, text.length));

// Enter at the end of the item holding `text`.
const splitAfter =
  (text: string): Edit =>
  (state) => {
    const caret = state.apply(state.tr.setSelection(TextSelection.create(state.doc, textPos(state.doc, text, text.length))));
    let split: Transaction | null = null;
    splitListItem(state.schema.nodes.list_item)(caret, (tr) => (split = tr));
    if (!split) throw new Error(`no split after ${text}`);
    return split;
  };

const deleteNode =
  (type: string, nth: number): Edit =>
  (state) => {
    const pos = nodePos(state.doc, type, nth);
    return state.tr.delete(pos, pos + state.doc.nodeAt(pos)!.nodeSize);
  };

// Joins the `nth` node of `type` with the one before it.
const joinWithPrevious =
  (type: string, nth: number): Edit =>
  (state) =>
    state.tr.join(nodePos(state.doc, type, nth));

const setAttrs =
  (type: string, nth: number, attrs: Record<string, unknown>, kept = true): Edit =>
  (state) => {
    const pos = nodePos(state.doc, type, nth);
    const tr = state.tr.setNodeMarkup(pos, undefined, { ...state.doc.nodeAt(pos)!.attrs, ...attrs });
    return kept ? tr : tr.setMeta('addToHistory', false);
  };

// Changes one attribute in place, a step that moves nothing.
const setAttribute =
  (type: string, nth: number, name: string, value: unknown): Edit =>
  (state) =>
    state.tr.setNodeAttribute(nodePos(state.doc, type, nth), name, value);

const wrapInOrderedList =
  (text: string): Edit =>
  (state) => {
    const from = textPos(state.doc, text);
    const selected = state.apply(state.tr.setSelection(TextSelection.create(state.doc, from, from + text.length)));
    let wrapped: Transaction | null = null;
    wrapInList(state.schema.nodes.ordered_list)(selected, (tr) => (wrapped = tr));
    if (!wrapped) throw new Error(`cannot wrap ${text}`);
    return wrapped;
  };

const long = Array.from({ length: 40 }, (_, k) => `Paragraph ${k}.`).join('\n\n');

const cases: [string, string, Edit[]][] = [
  ['typing into an item', '1. one\n2. two\n3. three\n', [typeAt('two', 'x'), typeAt('one', 'y')]],
  ['a new item in the middle, then one at the end', '1. one\n2. two\n3. three\n', [splitAfter('one'), splitAfter('three')]],
  ['an item deleted', '3. one\n4. two\n5. three\n\nAfter.\n', [deleteNode('list_item', 0), typeAt('After', '!')]],
  ['two lists joined once the paragraph between goes', '1. a\n2. b\n\nBetween.\n\n1. c\n2. d\n', [deleteNode('paragraph', 2), joinWithPrevious('ordered_list', 1)]],
  ['the first number changed', '1. a\n2. b\n3. c\n', [setAttrs('ordered_list', 0, { order: 7 })]],
  ['the first number changed in place', `${long}\n\n1. a\n2. b\n`, [typeAt('Paragraph 1', 'y'), setAttribute('ordered_list', 0, 'order', 3), typeAt('Paragraph 2', 'x')]],
  [
    'a label broken outside the history, then an edit far away',
    `1. a\n2. b\n\n${long}\n\nThe end.\n`,
    [setAttrs('list_item', 1, { label: '9.' }, false), typeAt('The end', '!'), typeAt('Paragraph 3', 'x')],
  ],
  [
    'an ordered list nested in a bullet list',
    '- top\n  1. inner one\n  2. inner two\n- next\n',
    [splitAfter('inner one'), typeAt('next', '!'), deleteNode('list_item', 1)],
  ],
  ['a paragraph made an ordered list', `Intro.\n\nMake me a list.\n\n${long}\n`, [wrapInOrderedList('Make me a list.'), typeAt('Paragraph 9', 'z')]],
  ['edits far from any list', `1. a\n2. b\n\n${long}\n\n- x\n- y\n`, [typeAt('Paragraph 20', 'x'), deleteNode('paragraph', 5)]],
];

// Both plugins run every edit on their own state: the documents must be the
// same after each step.
describe('list numbering after edits, against the preset plugin that walks the whole document', () => {
  it.each(cases)('%s', (_name, markdown, edits) => {
    const doc = parse(markdown) as ProseNode;
    let reference = EditorState.create({ doc, plugins: [presetPlugin] });
    let incremental = EditorState.create({ doc, plugins: [listOrderPlugin] });
    for (const edit of edits) {
      reference = reference.apply(edit(reference));
      incremental = incremental.apply(edit(incremental));
      expect(incremental.doc.toJSON()).toStrictEqual(reference.doc.toJSON());
    }
  });

  // The table above must hold cases where the numbering changes something.
  it.each([
    ['a new item in the middle', '1. one\n2. two\n', [splitAfter('one')], ['1.', '2.', '3.']],
    ['a broken label, fixed by a later edit elsewhere', `1. a\n2. b\n\n${long}\n`, [setAttrs('list_item', 1, { label: '9.' }, false), typeAt('Paragraph 30', 'x')], ['1.', '2.']],
    ['the first number changed', '1. a\n2. b\n', [setAttrs('ordered_list', 0, { order: 4 })], ['4.', '5.']],
  ] as [string, string, Edit[], string[]][])('%s numbers the items %j', (_name, markdown, edits, labels) => {
    let state = EditorState.create({ doc: parse(markdown) as ProseNode, plugins: [listOrderPlugin] });
    for (const edit of edits) state = state.apply(edit(state));
    const shown: string[] = [];
    state.doc.descendants((node) => {
      if (node.type.name === 'list_item') shown.push(node.attrs.label as string);
    });
    expect(shown).toStrictEqual(labels);
  });

  it('makes a bullet list whose first item is an ordered one an ordered list, numbered from 1', () => {
    const doc = parse('Before.\n\n- a\n- b\n') as ProseNode;
    let state = EditorState.create({ doc, plugins: [listOrderPlugin] });
    state = state.apply(setAttrs('list_item', 0, { listType: 'ordered' })(state));
    const list = state.doc.child(1);
    expect(list.type.name).toBe('ordered_list');
    expect([list.child(0).attrs.label, list.child(1).attrs.label]).toStrictEqual(['1.', '2.']);
  });
});
