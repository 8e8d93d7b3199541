import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import { Decoration, DecorationSet } from '@milkdown/kit/prose/view';
import { refractor } from 'refractor';
import { redecoratedBlocks } from './changedRanges';

// Code blocks of a language Prism knows are highlighted with its grammars
// (through refractor): each token with a class is drawn as a decoration over
// the block's text, which stays as typed.
//
// After a change only the code blocks that the change touched are
// highlighted again; the other blocks' decorations are mapped through it. A
// block's decorations depend on its own text and language alone, so the set
// stays the one a highlight of the whole document gives. Highlighting every
// block anew (as happened whenever the change was more than typing inside
// one block, an Enter between paragraphs for one) cost a long document
// hundreds of milliseconds per key.

const codeBlock = 'code_block';

interface HastNode {
  type: string;
  value?: string;
  children?: HastNode[];
  properties?: { className?: unknown };
}

interface Token {
  text: string;
  classes: string[];
}

let languages: Set<string> | null = null;

function knownLanguage(language: unknown): language is string {
  languages ??= new Set(refractor.listLanguages());
  return typeof language === 'string' && languages.has(language);
}

function tokensOf(nodes: HastNode[], classes: string[], tokens: Token[]): Token[] {
  for (const node of nodes) {
    if (node.type === 'element') {
      const own = Array.isArray(node.properties?.className) ? (node.properties.className as string[]) : [];
      tokensOf(node.children ?? [], [...classes, ...own], tokens);
    } else {
      tokens.push({ text: node.value ?? '', classes });
    }
  }
  return tokens;
}

// The decorations of the code block `node` at `pos`.
export function codeBlockDecorations(node: ProseNode, pos: number): Decoration[] {
  const { language } = node.attrs;
  if (!knownLanguage(language)) return [];
  const decorations: Decoration[] = [];
  let from = pos + 1;
  const highlighted = refractor.highlight(node.textContent, language) as { children: HastNode[] };
  for (const token of tokensOf(highlighted.children, [], [])) {
    const to = from + token.text.length;
    if (token.classes.length > 0) decorations.push(Decoration.inline(from, to, { class: token.classes.join(' ') }));
    from = to;
  }
  return decorations;
}

export function codeHighlightDecorations(doc: ProseNode): DecorationSet {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === codeBlock) decorations.push(...codeBlockDecorations(node, pos));
    return !node.isTextblock;
  });
  return DecorationSet.create(doc, decorations);
}

// A block's decorations after a change; text moved out of a code block
// takes its decorations along.
function blockDecorations(block: ProseNode, pos: number): Decoration[] {
  return block.type.name === codeBlock ? codeBlockDecorations(block, pos) : [];
}

export const codeHighlightKey = new PluginKey<DecorationSet>('code-highlight');

export const codeHighlightPlugin = new Plugin<DecorationSet>({
  key: codeHighlightKey,
  state: {
    init: (_config, state) => codeHighlightDecorations(state.doc),
    apply: (tr, set) => (tr.docChanged ? redecoratedBlocks(tr, set, blockDecorations) : set),
  },
  props: {
    decorations: (state) => codeHighlightKey.getState(state),
  },
});
