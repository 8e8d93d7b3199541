import { defaultValueCtx, Editor, editorViewCtx, remarkCtx, rootCtx, serializerCtx } from '@milkdown/kit/core';
import { commonmark } from '@milkdown/kit/preset/commonmark';
import { gfm } from '@milkdown/kit/preset/gfm';
import type { Root } from '@milkdown/kit/transformer';
import { bench, describe } from 'vitest';
import { sourceKeepingWriter } from '../../ui/editor/wysiwyg/sourceKeepingWriter';

// About 1 MB in 6,000 blocks, as the editor's end-to-end test's long document.
function longText(): string {
  const paragraph = (k: number) => `Paragraph ${k} ${'with words that wrap across the pane '.repeat(8)}end.`;
  const sections = Array.from({ length: 1500 }, (_, k) => [`## Section ${k}`, '', paragraph(k), '', `- item ${k}`, '', paragraph(k + 1), ''].join('\n'));
  return `${sections.join('\n')}\n# The end\n`;
}

const text = longText();
const root = document.createElement('div');
document.body.append(root);
const editor = await Editor.make()
  .config((ctx) => {
    ctx.set(rootCtx, root);
    ctx.set(defaultValueCtx, text);
  })
  .use(commonmark)
  .use(gfm)
  .create();
const view = editor.ctx.get(editorViewCtx);
const serialize = editor.ctx.get(serializerCtx);
const remark = editor.ctx.get(remarkCtx);
const parseBlocks = (markdown: string) => (remark.runSync(remark.parse(markdown), markdown) as Root).children;
const loaded = view.state.doc;
// One character typed into the middle paragraph.
view.dispatch(view.state.tr.insertText('x', loaded.resolve(Math.floor(loaded.content.size / 2)).start()));
const edited = view.state.doc;
// The editor keeps this tree from its own reading of the text.
const loadedBlocks = parseBlocks(text);
const write = sourceKeepingWriter(text, loaded, loadedBlocks, parseBlocks, serialize);
write(edited);

describe('the Markdown of a long document after a one-block edit', () => {
  bench('kept blocks written as loaded, the edited one serialized', () => {
    write(edited);
  });

  bench('reference: the whole document serialized', () => {
    serialize(edited);
  });

  // Paid once per editor, by its first report.
  bench('the first report, cutting the loaded text at its blocks', () => {
    sourceKeepingWriter(text, loaded, loadedBlocks, parseBlocks, serialize)(edited);
  });
});
