// A Milkdown editor in jsdom with the CommonMark and GFM presets and none of
// the program's own plugins: the reference its parts are compared with.
import { defaultValueCtx, Editor, editorViewCtx, rootCtx } from '@milkdown/kit/core';
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { commonmark } from '@milkdown/kit/preset/commonmark';
import { gfm } from '@milkdown/kit/preset/gfm';
import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import type { Plugin } from '@milkdown/kit/prose/state';

export function bareEditor(...extra: MilkdownPlugin[][]): Promise<Editor> {
  const editor = Editor.make()
    .config((ctx) => {
      ctx.set(rootCtx, document.createElement('div'));
      ctx.set(defaultValueCtx, '');
    })
    .use(commonmark)
    .use(gfm);
  for (const plugins of extra) editor.use(plugins);
  return editor.create();
}

// One of the view's plugins, by the start of its key.
export function viewPlugin<T>(editor: Editor, keyStart: string): Plugin<T> {
  const plugins = editor.ctx.get(editorViewCtx).state.plugins;
  return plugins.find((plugin) => (plugin as unknown as { key: string }).key.startsWith(keyStart)) as Plugin<T>;
}

// The position just inside the first text block holding `text`, plus `at`.
export function textPos(doc: ProseNode, text: string, at = 0): number {
  let found = -1;
  doc.descendants((node, pos) => {
    if (found >= 0) return false;
    if (node.isTextblock && node.textContent.includes(text)) found = pos + 1 + node.textContent.indexOf(text) + at;
    return true;
  });
  if (found < 0) throw new Error(`no text ${text}`);
  return found;
}
