import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { commonmark, syncHeadingIdPlugin, syncListOrderPlugin } from '@milkdown/kit/preset/commonmark';
import { gfm } from '@milkdown/kit/preset/gfm';
import type { Root } from '@milkdown/kit/transformer';
import { $prose, $remark } from '@milkdown/kit/utils';
import { listOrderPlugin } from './listOrderPlugin';

// How the WYSIWYG editor reads and writes Markdown: the plugins that make its
// schema, parser and serializer.

// Headings get no id. Made from the heading's text, an id could be that of
// one of the program's own elements; nothing in the program uses them; and
// giving them out rewrites every heading of a just-opened document.
// Lists are numbered by a plugin that looks only at the blocks an edit
// changed, in the place of the preset's, which walks the whole document on
// every keystroke.
const listOrder = $prose(() => listOrderPlugin);
const commonmarkPlugins = commonmark
  .filter((plugin) => plugin !== syncHeadingIdPlugin)
  .map((plugin) => (plugin === syncListOrderPlugin ? listOrder : plugin));
export const noHeadingId = () => '';

// An image written without a title is read with a null one, which the
// editor's image node refuses: the image would vanish from the editor, and
// from the file with the paragraph's first edit. It gets the empty title,
// which is written back as no title at all.
type TreeNode = { type: string; title?: string | null; children?: TreeNode[] };
const untitledImages = $remark('untitledImages', () => () => (tree: Root) => {
  const pending: TreeNode[] = [tree];
  for (let node = pending.pop(); node; node = pending.pop()) {
    if (node.type === 'image' && node.title == null) node.title = '';
    if (node.children) pending.push(...node.children);
  }
});

export const markdownPlugins: MilkdownPlugin[] = [...commonmarkPlugins, ...gfm, ...untitledImages];
