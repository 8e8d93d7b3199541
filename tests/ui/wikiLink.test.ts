import { Schema, type Node as ProseNode } from '@milkdown/kit/prose/model';
import { EditorState, TextSelection } from '@milkdown/kit/prose/state';
import { EditorView } from '@milkdown/kit/prose/view';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import {
  findWikiLinks,
  wikiLinkDecorations,
  wikiLinkKey,
  wikiLinkPath,
  wikiLinkPlugin,
  type WikiLinkMatch,
} from '../../ui/editor/wysiwyg/wikiLinkPlugin';
import { useAppStore } from '../../ui/store/useAppStore';

describe('findWikiLinks', () => {
  it.each<[string, WikiLinkMatch[]]>([
    ['[[Note]]', [{ index: 0, length: 8, target: 'Note' }]],
    ['[[Note|Shown title]]', [{ index: 0, length: 20, target: 'Note' }]],
    ['[[ Note | x ]]', [{ index: 0, length: 14, target: 'Note' }]],
    ['[[Sub/Note]]', [{ index: 0, length: 12, target: 'Sub/Note' }]],
    ['[[|x]]', [{ index: 0, length: 6, target: '' }]],
    ['[[a|b|c]]', [{ index: 0, length: 9, target: 'a' }]],
    [
      'see [[A]] and [[B|b]].',
      [
        { index: 4, length: 5, target: 'A' },
        { index: 14, length: 7, target: 'B' },
      ],
    ],
    ['[[]]', []],
    ['[[Note]', []],
    ['[Note]]', []],
    ['[[a]b]]', []],
  ])('%s', (text, links) => {
    expect(findWikiLinks(text)).toStrictEqual(links);
  });

  it('finds the same links when called again on the same text', () => {
    const text = 'x [[A]] y [[B]]';
    expect(findWikiLinks(text)).toStrictEqual(findWikiLinks(text));
    expect(findWikiLinks(text)).toHaveLength(2);
  });
});

describe('wikiLinkPath', () => {
  it.each<[string, string, string | null]>([
    ['/notes', 'Note', '/notes/Note.md'],
    ['/notes', 'Sub/Note', '/notes/Sub/Note.md'],
    ['/notes', 'Note.md', '/notes/Note.md.md'],
    ['C:\\notes', 'Note', 'C:\\notes/Note.md'],
    ['/notes', 'a..b', '/notes/a..b.md'],
    ['/notes', '', null],
    ['/notes', '../secret', null],
    ['/notes', 'Sub/../../secret', null],
    ['/notes', 'Sub\\..\\..\\secret', null],
  ])('%s + %s', (currentDir, target, path) => {
    expect(wikiLinkPath(currentDir, target)).toBe(path);
  });
});

// A paragraph-only schema with one mark, enough to split a text into nodes.
const schema = new Schema({
  nodes: {
    doc: { content: 'paragraph+' },
    paragraph: { content: 'text*', toDOM: () => ['p', 0] },
    text: {},
  },
  marks: { strong: { toDOM: () => ['strong', 0] } },
});

function paragraphs(...texts: (string | ProseNode[])[]): ProseNode {
  return schema.node(
    'doc',
    null,
    texts.map((text) => schema.node('paragraph', null, typeof text === 'string' ? (text ? [schema.text(text)] : []) : text)),
  );
}

const stateOf = (doc: ProseNode) => EditorState.create({ doc, plugins: [wikiLinkPlugin] });

let view: EditorView | null = null;

function show(doc: ProseNode): EditorView {
  view = new EditorView(document.createElement('div'), { state: stateOf(doc) });
  return view;
}

afterEach(() => {
  view?.destroy();
  view = null;
});

// The links as drawn: their text and target.
function drawnLinks(shown: EditorView): [string | null, string | null][] {
  return Array.from(shown.dom.querySelectorAll('.wiki-link'), (link) => [link.textContent, link.getAttribute('data-wiki-target')]);
}

describe('wikiLinkPlugin decorations', () => {
  it('decorates the links of the first document, brackets and alias included', () => {
    const shown = show(paragraphs('see [[Note|Shown title]] here', 'and [[Sub/Other]]'));
    expect(drawnLinks(shown)).toStrictEqual([
      ['[[Note|Shown title]]', 'Note'],
      ['[[Sub/Other]]', 'Sub/Other'],
    ]);
    expect(shown.state.doc.textContent).toBe('see [[Note|Shown title]] hereand [[Sub/Other]]');
  });

  it('decorates a link right after the transaction that types its closing brackets', () => {
    const shown = show(paragraphs('see [[Note'));
    expect(drawnLinks(shown)).toStrictEqual([]);
    shown.dispatch(shown.state.tr.insertText(']]', shown.state.doc.content.size - 1));
    expect(drawnLinks(shown)).toStrictEqual([['[[Note]]', 'Note']]);
  });

  it('drops a link as soon as it is broken and keeps matching the text through caret moves', () => {
    const shown = show(paragraphs('[[A]] [[B]]'));
    shown.dispatch(shown.state.tr.delete(2, 3));
    expect(drawnLinks(shown)).toStrictEqual([['[[B]]', 'B']]);
    shown.dispatch(shown.state.tr.setSelection(TextSelection.create(shown.state.doc, 3)));
    expect(drawnLinks(shown)).toStrictEqual([['[[B]]', 'B']]);
    expect(wikiLinkKey.getState(shown.state)?.find()).toHaveLength(1);
  });

  it('does not find a link whose characters lie in two text nodes', () => {
    const shown = show(paragraphs([schema.text('[[No'), schema.text('te]]', [schema.marks.strong.create()])]));
    expect(drawnLinks(shown)).toStrictEqual([]);
  });
});

describe('wikiLinkPlugin click', () => {
  beforeEach(() => {
    useAppStore.setState({ currentDir: '/notes', openFiles: [], activeFile: null });
  });

  // ProseMirror asks its click handlers with the DOM event of the press.
  function click(shown: EditorView, target: Element): boolean {
    const event = new MouseEvent('click', { bubbles: true });
    Object.defineProperty(event, 'target', { value: target });
    return shown.someProp('handleClick', (handle) => handle(shown, 1, event)) ?? false;
  }

  it.each([
    ['[[Note]]', '/notes/Note.md'],
    ['[[Sub/Note|Shown]]', '/notes/Sub/Note.md'],
    ['[[Note.md]]', '/notes/Note.md.md'],
  ])('%s opens %s and takes the click', (text, path) => {
    const shown = show(paragraphs(`go ${text} now`));
    const link = shown.dom.querySelector('.wiki-link');
    expect(link?.textContent).toBe(text);
    expect(click(shown, link!)).toBe(true);
    expect(useAppStore.getState().activeFile).toBe(path);
  });

  it.each([
    ['an empty target', '[[|x]]'],
    ['a target above the folder', '[[../secret]]'],
  ])('leaves the click to the editor for %s', (_name, text) => {
    const shown = show(paragraphs(text));
    const link = shown.dom.querySelector('.wiki-link');
    expect(link).not.toBeNull();
    expect(click(shown, link!)).toBe(false);
    expect(useAppStore.getState().openFiles).toStrictEqual([]);
  });

  it('leaves a click outside any link to the editor', () => {
    const shown = show(paragraphs('plain [[Note]]'));
    expect(click(shown, shown.dom.querySelector('p')!)).toBe(false);
    expect(useAppStore.getState().openFiles).toStrictEqual([]);
  });
});

describe('wikiLinkPlugin after edits', () => {
  // The decorations kept through edits equal those found afresh in the
  // document the edits produced: the same ranges over the same text.
  const covered = (doc: ProseNode) => (found: { from: number; to: number }) => [
    found.from,
    found.to,
    doc.textBetween(found.from, found.to),
  ];
  const asFound = (doc: ProseNode) => wikiLinkDecorations(doc).find().map(covered(doc));
  const kept = (state: EditorState) => wikiLinkKey.getState(state)!.find().map(covered(state.doc));

  it.each<[string, (state: EditorState) => EditorState['tr']]>([
    ['typing inside a link', (state) => state.tr.insertText('x', 4)],
    ['closing a link', (state) => state.tr.insertText(']]', 19)],
    ['breaking a link', (state) => state.tr.delete(2, 3)],
    ['joining two paragraphs into a link', (state) => state.tr.delete(19, 21)],
    ['splitting a paragraph through a link', (state) => state.tr.split(5)],
    ['deleting across paragraphs', (state) => state.tr.delete(3, 24)],
    ['replacing the whole document', (state) => state.tr.replaceWith(0, state.doc.content.size, paragraphs('[[New]] and [[Old]]').content)],
    ['two steps in one transaction', (state) => state.tr.insertText('[[Z]] ', 1).insertText('[[Y]]', state.doc.content.size - 1)],
    // A long document's pieces come in as blocks appended at its end.
    [
      'pieces of links appended at the end',
      (state) => {
        const piece = paragraphs('[[E]] and [[F', ']] x', 'plain', '[[G|g]]').content;
        return state.tr.insert(state.doc.content.size, piece).insert(state.doc.content.size + piece.size, piece);
      },
    ],
    // A mark moves no text: the step's map is empty, yet the link is cut.
    ['a mark put over half a link', (state) => state.tr.addMark(2, 4, schema.marks.strong.create())],
  ])('%s', (_name, edit) => {
    const start = stateOf(paragraphs('[[A]] then [[B', ']] more [[C]]', 'last [[D|d]]'));
    const end = start.apply(edit(start));
    expect(kept(end)).toStrictEqual(asFound(end.doc));
  });

  it('finds a link again once the mark that cut it is taken off', () => {
    const start = stateOf(paragraphs([schema.text('[['), schema.text('No', [schema.marks.strong.create()]), schema.text('te]]')]));
    expect(kept(start)).toStrictEqual([]);
    const end = start.apply(start.tr.removeMark(1, start.doc.content.size - 1, schema.marks.strong));
    expect(kept(end)).toHaveLength(1);
    expect(kept(end)).toStrictEqual(asFound(end.doc));
  });
});
