import type { Transaction } from '@milkdown/kit/prose/state';
import { AddMarkStep, AddNodeMarkStep, AttrStep, RemoveMarkStep, RemoveNodeMarkStep } from '@milkdown/kit/prose/transform';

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
