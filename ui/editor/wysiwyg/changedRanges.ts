import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import type { Transaction } from '@milkdown/kit/prose/state';
import { AddMarkStep, AddNodeMarkStep, AttrStep, RemoveMarkStep, RemoveNodeMarkStep } from '@milkdown/kit/prose/transform';
import type { Decoration, DecorationSet } from '@milkdown/kit/prose/view';

// The ranges of the new document that a transaction changed, each mapped
// through the steps after it: what each step replaced, and the text or the
// node whose marks or attributes a step changed in place (such a step moves
// nothing, so its map is empty). Plugins that keep something per block read
// again only the blocks these ranges touch.
export function changedRanges(tr: Transaction): [number, number][] {
  const ranges: [number, number][] = [];
  tr.steps.forEach((step, index) => {
    const after = tr.mapping.slice(index + 1);
    const add = (from: number, to: number) => ranges.push([after.map(from, -1), after.map(to, 1)]);
    tr.mapping.maps[index].forEach((_oldFrom, _oldTo, from, to) => add(from, to));
    if (step instanceof AddMarkStep || step instanceof RemoveMarkStep) add(step.from, step.to);
    else if (step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep) add(step.pos, step.pos + 1);
  });
  return ranges;
}

// The decorations of a plugin whose every textblock's decorations depend on
// that block alone, after `tr`: `set` mapped, with those of the textblocks
// the transaction touched made again by `decorate`. The stale ones go in one
// removal and the new ones come in one addition, as each walks the whole
// document's top-level nodes: one of each per block made the appending of a
// long document's pieces cost its blocks times the blocks appended.
export function redecoratedBlocks(tr: Transaction, set: DecorationSet, decorate: (block: ProseNode, pos: number) => Decoration[]): DecorationSet {
  const doc = tr.doc;
  const mapped = set.map(tr.mapping, doc);
  const stale: Decoration[] = [];
  const fresh: Decoration[] = [];
  const done = new Set<number>();
  for (const [from, to] of changedRanges(tr)) {
    doc.nodesBetween(from, to, (node, pos) => {
      if (!node.isTextblock) return true;
      if (!done.has(pos)) {
        done.add(pos);
        for (const decoration of mapped.find(pos + 1, pos + node.nodeSize - 1)) stale.push(decoration);
        for (const decoration of decorate(node, pos)) fresh.push(decoration);
      }
      return false;
    });
  }
  return mapped.remove(stale).add(doc, fresh);
}
