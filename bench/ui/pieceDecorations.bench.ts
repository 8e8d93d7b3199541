import { Editor, parserCtx, rootCtx } from '@milkdown/kit/core';
import { commonmark } from '@milkdown/kit/preset/commonmark';
import { gfm } from '@milkdown/kit/preset/gfm';
import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';
import { EditorState } from '@milkdown/kit/prose/state';
import type { DecorationSet } from '@milkdown/kit/prose/view';
import { bench, describe } from 'vitest';
import { benchmarkDocument } from '../largeDocument.mjs';
import { codeHighlightDecorations, codeHighlightKey, codeHighlightPlugin } from '../../ui/editor/wysiwyg/codeHighlight';
import { wikiLinkDecorations, wikiLinkKey, wikiLinkPlugin } from '../../ui/editor/wysiwyg/wikiLinkPlugin';

// The code highlighting's and the wiki links' decorations of the 1 MB
// benchmark document while it comes in as the editor loads it: a first
// screen, then the rest in a few appended pieces, each one transaction.
// Reference: both sets made in one pass over the whole document, as for a
// document opened whole.

const PIECES = 8;

const root = document.createElement('div');
document.body.append(root);
const editor = await Editor.make()
  .config((ctx) => ctx.set(rootCtx, root))
  .use(commonmark)
  .use(gfm)
  .create();
const whole = editor.ctx.get(parserCtx)(benchmarkDocument()) as ProseNode;
const blocks: ProseNode[] = [];
whole.forEach((block) => blocks.push(block));
const firstScreen = 20;
const pieceSize = Math.ceil((blocks.length - firstScreen) / PIECES);
const pieces = Array.from({ length: PIECES }, (_, index) => Fragment.from(blocks.slice(firstScreen + index * pieceSize, firstScreen + (index + 1) * pieceSize)));
const plugins = [codeHighlightPlugin, wikiLinkPlugin];

function appended(): EditorState {
  let state = EditorState.create({ doc: whole.type.create(null, blocks.slice(0, firstScreen)), plugins });
  for (const piece of pieces) state = state.apply(state.tr.insert(state.doc.content.size, piece));
  return state;
}

const drawn = (set: DecorationSet | undefined) => JSON.stringify((set?.find() ?? []).map(({ from, to }) => [from, to]));

// Both ways must draw the same.
const end = appended();
if (!end.doc.eq(whole)) throw new Error('the pieces do not make the document');
if (drawn(codeHighlightKey.getState(end)) !== drawn(codeHighlightDecorations(whole))) throw new Error('the highlighting differs');
if (drawn(wikiLinkKey.getState(end)) !== drawn(wikiLinkDecorations(whole))) throw new Error('the wiki links differ');

describe(`the decorations of the 1 MB document loaded in ${PIECES} appended pieces`, () => {
  bench('the pieces appended, decorations kept per transaction', () => {
    appended();
  });

  bench('reference: the whole document decorated in one pass', () => {
    codeHighlightDecorations(whole);
    wikiLinkDecorations(whole);
  });
});
