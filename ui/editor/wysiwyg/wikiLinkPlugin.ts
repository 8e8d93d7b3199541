import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet, type EditorView } from '@milkdown/kit/prose/view';
import { useAppStore } from '../../store/useAppStore';
import { redecoratedBlocks } from './changedRanges';

// Wiki links ("[[target]]" and "[[target|alias]]") are drawn over the text as
// typed: the brackets and the alias stay in the document, so the Markdown
// round-trips untouched and the link is only a decoration.

export interface WikiLinkMatch {
  index: number;
  length: number;
  target: string;
}

const wikiLinkPattern = /\[\[([^\]]+?)\]\]/g;

// The note a link's inner text names: what comes before the first "|".
export function wikiLinkTarget(inner: string): string {
  const bar = inner.indexOf('|');
  return (bar === -1 ? inner : inner.slice(0, bar)).trim();
}

export function findWikiLinks(text: string): WikiLinkMatch[] {
  return Array.from(text.matchAll(wikiLinkPattern), (match) => ({
    index: match.index,
    length: match[0].length,
    target: wikiLinkTarget(match[1]),
  }));
}

// The file a click opens, or null when the link names no note or climbs out
// of the current folder: a document decides this name, so it must not reach
// files above the folder it is read from.
export function wikiLinkPath(currentDir: string, target: string): string | null {
  if (target === '') return null;
  if (target.split(/[\\/]/).includes('..')) return null;
  return `${currentDir}/${target}.md`;
}

// Each text node is scanned on its own, so a link split across nodes (half
// of it bold, say) is not found.
function linksIn(node: ProseNode, offset: number, decorations: Decoration[]): void {
  node.descendants((child, pos) => {
    if (!child.isText || child.text === undefined) return;
    for (const link of findWikiLinks(child.text)) {
      const from = offset + pos + link.index;
      decorations.push(Decoration.inline(from, from + link.length, { class: 'wiki-link', 'data-wiki-target': link.target }));
    }
  });
}

export function wikiLinkDecorations(doc: ProseNode): DecorationSet {
  const decorations: Decoration[] = [];
  linksIn(doc, 0, decorations);
  return DecorationSet.create(doc, decorations);
}

// A block's links, scanned again after a change touched it: the old
// decorations are mapped through the change and only the text blocks it
// touched are scanned again, so on a long document a keystroke costs one
// paragraph's scan, not the whole text's.
function blockLinks(block: ProseNode, pos: number): Decoration[] {
  const decorations: Decoration[] = [];
  linksIn(block, pos + 1, decorations);
  return decorations;
}

function openWikiLink(_view: EditorView, _pos: number, event: MouseEvent): boolean {
  const target = event.target instanceof Element ? event.target : null;
  const link = target?.closest('.wiki-link');
  if (!link) return false;
  const { currentDir, openFile } = useAppStore.getState();
  const path = wikiLinkPath(currentDir, link.getAttribute('data-wiki-target') ?? '');
  if (path === null) return false;
  openFile(path);
  return true;
}

export const wikiLinkKey = new PluginKey<DecorationSet>('wiki-link');

export const wikiLinkPlugin = new Plugin<DecorationSet>({
  key: wikiLinkKey,
  state: {
    // Built from the first document, so the links of a loaded note show
    // before any transaction.
    init: (_config, state) => wikiLinkDecorations(state.doc),
    // A transaction that leaves the document alone (a caret move, a click)
    // keeps the set: it already matches that very document.
    apply: (tr, set) => (tr.docChanged ? redecoratedBlocks(tr, set, blockLinks) : set),
  },
  props: {
    decorations: (state) => wikiLinkKey.getState(state),
    handleClick: openWikiLink,
  },
});
