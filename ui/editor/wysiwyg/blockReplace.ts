import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';
import type { EditorState, Transaction } from '@milkdown/kit/prose/state';

// The change from the shown document to `next` as one transaction that
// exchanges only the top-level blocks between the first and the last that
// differ: the blocks left alone keep their identity, so they are written back
// as their source, and one undo step brings the old blocks back. Null when
// nothing differs.
export function replaceChangedBlocks(state: EditorState, next: ProseNode): Transaction | null {
  const shown = state.doc;
  const shownCount = shown.childCount;
  const nextCount = next.childCount;
  let head = 0;
  while (head < shownCount && head < nextCount && shown.child(head).eq(next.child(head))) head += 1;
  let tail = 0;
  while (
    tail < shownCount - head &&
    tail < nextCount - head &&
    shown.child(shownCount - 1 - tail).eq(next.child(nextCount - 1 - tail))
  ) {
    tail += 1;
  }
  if (head === shownCount && head === nextCount) return null;
  let from = 0;
  for (let index = 0; index < head; index += 1) from += shown.child(index).nodeSize;
  let to = shown.content.size;
  for (let index = 0; index < tail; index += 1) to -= shown.child(shownCount - 1 - index).nodeSize;
  const blocks: ProseNode[] = [];
  for (let index = head; index < nextCount - tail; index += 1) blocks.push(next.child(index));
  return state.tr.replaceWith(from, to, Fragment.fromArray(blocks));
}
