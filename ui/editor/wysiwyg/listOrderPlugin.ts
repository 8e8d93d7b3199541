import type { Node as ProseNode, NodeType } from '@milkdown/kit/prose/model';
import { type EditorState, Plugin, PluginKey, type Transaction } from '@milkdown/kit/prose/state';
import { changedRanges } from './changedRanges';

// Keeps the items of ordered lists numbered after each edit: an item of an
// ordered list is an ordered item labelled with its number ("3."), and a
// bullet list whose first item is an ordered one becomes an ordered list.
//
// Only the top-level blocks that changed since the last check are looked at:
// a label depends on the item, its list and its place in it, all inside one
// top-level block, and a block no edit reached is as the last check left it.
// Walking every list of a long document on each keystroke cost more than the
// rest of the keystroke. The first check after the document is created looks
// at every block.
//
// Transactions the editor makes for itself (kept out of the history, or not
// generic, such as this plugin's own) are not checked; their changes wait for
// the next edit of the user's, as do the blocks they touched.

type Range = [number, number];

interface ListTypes {
  bullet: NodeType;
  ordered: NodeType;
  item: NodeType;
}

// The ranges a check is still to look at, mapped to the current document.
interface Pending {
  ranges: Range[];
}

// Pending ranges a check has looked at: the next transaction starts afresh.
const checked = new WeakSet<Pending>();

export const listOrderKey = new PluginKey<Pending>('list-order');

function listTypes(state: EditorState): ListTypes | null {
  const { bullet_list: bullet, ordered_list: ordered, list_item: item } = state.schema.nodes;
  return bullet && ordered && item ? { bullet, ordered, item } : null;
}

function nextPending(tr: Transaction, pending: Pending): Pending {
  if (!tr.docChanged) return pending;
  const kept = checked.has(pending) ? [] : pending.ranges.map(([from, to]): Range => [tr.mapping.map(from, -1), tr.mapping.map(to, 1)]);
  return { ranges: [...kept, ...changedRanges(tr)] };
}

// The indexes of the top-level blocks a range touches. Two blocks joined
// into one leave a range inside the joined block.
function touchedBlocks(doc: ProseNode, ranges: Range[]): Set<number> {
  const blocks = new Set<number>();
  const size = doc.content.size;
  const indexAt = (pos: number) => doc.resolve(Math.min(Math.max(pos, 0), size)).index(0);
  for (const [from, to] of ranges) {
    const first = indexAt(from);
    const last = Math.min(doc.childCount - 1, indexAt(to));
    for (let index = first; index <= last; index += 1) blocks.add(index);
  }
  return blocks;
}

// The label an item at `index` of a list starting at `order` carries.
function relabel(attrs: Record<string, unknown>, index: number, order = 1): boolean {
  const expected = `${index + order}.`;
  if (attrs.label === expected) return false;
  attrs.label = expected;
  return true;
}

// Adds to `tr` the changes one node needs, `pos` its position.
function fixNode(tr: Transaction, types: ListTypes, node: ProseNode, pos: number, parent: ProseNode | null, index: number): boolean {
  if (node.type === types.bullet) {
    const first = node.maybeChild(0);
    if (first?.type !== types.item || first.attrs.listType !== 'ordered') return false;
    tr.setNodeMarkup(pos, types.ordered, { spread: true });
    node.forEach((child, offset, childIndex) => {
      if (child.type !== types.item) return;
      const attrs = { ...child.attrs };
      if (relabel(attrs, childIndex)) tr.setNodeMarkup(pos + 1 + offset, undefined, attrs);
    });
    return true;
  }
  if (node.type !== types.item || parent?.type !== types.ordered) return false;
  const attrs: Record<string, unknown> = { ...node.attrs, listType: 'ordered' };
  // As the editor's own numbering does, an item whose label is right keeps
  // its list type.
  const changed = relabel(attrs, index, (parent.attrs.order as number | undefined) ?? 1);
  if (changed) tr.setNodeMarkup(pos, undefined, attrs);
  return changed;
}

function fixBlocks(state: EditorState, types: ListTypes, blocks: Set<number>): Transaction | null {
  const tr = state.tr;
  let fixed = false;
  state.doc.forEach((block, offset, blockIndex) => {
    if (!blocks.has(blockIndex)) return;
    if (fixNode(tr, types, block, offset, state.doc, blockIndex)) fixed = true;
    block.descendants((node, pos, parent, index) => {
      if (fixNode(tr, types, node, offset + 1 + pos, parent, index)) fixed = true;
    });
  });
  return fixed ? tr.setMeta('addToHistory', false) : null;
}

export const listOrderPlugin = new Plugin<Pending>({
  key: listOrderKey,
  state: {
    init: (_config, state) => ({ ranges: [[0, state.doc.content.size]] }),
    apply: (tr, pending) => nextPending(tr, pending),
  },
  appendTransaction: (transactions, _oldState, state) => {
    if (transactions.some((tr) => tr.getMeta('addToHistory') === false || !tr.isGeneric)) return null;
    const pending = listOrderKey.getState(state);
    const types = listTypes(state);
    if (!pending || !types || pending.ranges.length === 0) return null;
    checked.add(pending);
    return fixBlocks(state, types, touchedBlocks(state.doc, pending.ranges));
  },
});
