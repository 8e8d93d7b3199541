import { parserCtx } from '@milkdown/kit/core';
import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { EditorState, type Transaction } from '@milkdown/kit/prose/state';
import type { DecorationSet } from '@milkdown/kit/prose/view';
import { prism } from '@milkdown/plugin-prism';
import { afterAll, describe, expect, it, vi } from 'vitest';
import { codeHighlightKey, codeHighlightPlugin } from '../../ui/editor/wysiwyg/codeHighlight';
import { bareEditor, textPos, viewPlugin } from './bareMilkdown';

// The reference: Prism's own plugin for the editor, whose first state
// highlights every code block of the document it is given.
const editor = await bareEditor(prism);
const parse = editor.ctx.get(parserCtx);
const prismPlugin = viewPlugin<DecorationSet>(editor, 'MILKDOWN_PRISM');

afterAll(() => editor.destroy());

type Drawn = [number, number, string][];

function drawn(set: DecorationSet | undefined): Drawn {
  return (set?.find() ?? [])
    .map((decoration): [number, number, string] => [decoration.from, decoration.to, String((decoration as unknown as { type: { attrs: { class: string } } }).type.attrs.class)])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1] || a[2].localeCompare(b[2]));
}

// What highlighting the whole document gives.
function highlightedWhole(doc: ProseNode): Drawn {
  // The reference warns about every block of an unknown language.
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const state = EditorState.create({ doc, plugins: [prismPlugin] });
  warn.mockRestore();
  return drawn(prismPlugin.getState(state));
}

function blockPos(doc: ProseNode, text: string): number {
  return doc.resolve(textPos(doc, text)).before();
}

type Edit = (state: EditorState) => Transaction;

const typeAt =
  (text: string, typed: string, at = 0): Edit =>
  (state) =>
    state.tr.insertText(typed, textPos(state.doc, text, at));
// Enter between two words of a paragraph.
const splitAt =
  (text: string): Edit =>
  (state) =>
    state.tr.split(textPos(state.doc, text));
const setLanguage =
  (text: string, language: string): Edit =>
  (state) =>
    state.tr.setNodeAttribute(blockPos(state.doc, text), 'language', language);
const removeBlock =
  (text: string): Edit =>
  (state) => {
    const pos = blockPos(state.doc, text);
    return state.tr.delete(pos, pos + state.doc.nodeAt(pos)!.nodeSize);
  };
// The paragraph holding `text` becomes a code block of `language`.
const makeCode =
  (text: string, language: string): Edit =>
  (state) =>
    state.tr.setBlockType(textPos(state.doc, text), textPos(state.doc, text), state.schema.nodes.code_block, { language });
// From inside one block to inside another, replaced by `typed`.
const replaceAcross =
  (from: string, to: string, typed: string): Edit =>
  (state) =>
    state.tr.insertText(typed, textPos(state.doc, from), textPos(state.doc, to));
// The document's blocks appended at its end, `times` pieces in one
// transaction, as a long document's pieces come in.
const appendPieces =
  (times: number): Edit =>
  (state) => {
    const piece = (parse(markdown) as ProseNode).content;
    const tr = state.tr;
    for (let i = 0; i < times; i++) tr.insert(tr.doc.content.size, piece);
    return tr;
  };
const joinWithPrevious =
  (text: string): Edit =>
  (state) =>
    state.tr.join(blockPos(state.doc, text));

const markdown = [
  'Intro with words.',
  '',
  '```js',
  'const a = 1; // one',
  '```',
  '',
  '- item',
  '',
  '  ```python',
  '  def f(): return "x"',
  '  ```',
  '',
  '> ```css',
  '> p { color: red }',
  '> ```',
  '',
  '```nolanguage',
  'plain { text }',
  '```',
  '',
  '```js',
  'let b = 2;',
  '```',
  '',
  'Closing paragraph.',
  '',
].join('\n');

const cases: [string, Edit[]][] = [
  ['typing in a code block and in a paragraph', [typeAt('const a', 'x', 5), typeAt('Intro', 'y'), typeAt('def f', '# ')]],
  ['Enter between paragraphs', [splitAt('words'), splitAt('paragraph')]],
  ['a language set, changed and unknown', [setLanguage('plain', 'js'), setLanguage('const a', 'python'), setLanguage('let b', 'nosuch')]],
  ['code blocks removed', [removeBlock('p { color'), removeBlock('let b')]],
  ['a paragraph made a code block', [makeCode('Closing', 'js'), typeAt('Closing', '= 3;', 7)]],
  ['a selection across blocks replaced', [replaceAcross('with words', 'a = 1', 'x'), replaceAcross('item', 'return', '(')]],
  ['two code blocks joined', [makeCode('Closing', 'js'), joinWithPrevious('Closing')]],
  ['pieces appended at the end', [appendPieces(1), appendPieces(3), typeAt('let b', 'x')]],
];

describe('code highlighting after edits, against highlighting the whole document', () => {
  it.each(cases)('%s', (_name, edits) => {
    let state = EditorState.create({ doc: parse(markdown) as ProseNode, plugins: [codeHighlightPlugin] });
    expect(drawn(codeHighlightKey.getState(state))).toStrictEqual(highlightedWhole(state.doc));
    for (const edit of edits) {
      state = state.apply(edit(state));
      expect(drawn(codeHighlightKey.getState(state))).toStrictEqual(highlightedWhole(state.doc));
    }
  });

  it('highlights the tokens of a known language and nothing of an unknown one', () => {
    const state = EditorState.create({ doc: parse('```js\nconst a = 1;\n```\n\n```nolanguage\nconst b\n```\n') as ProseNode, plugins: [codeHighlightPlugin] });
    const classes = drawn(codeHighlightKey.getState(state)).map(([, , name]) => name);
    expect(classes).toContain('token keyword');
    expect(classes).toContain('token number');
    expect(drawn(codeHighlightKey.getState(state)).every(([from]) => from < state.doc.child(0).nodeSize)).toBe(true);
  });
});
