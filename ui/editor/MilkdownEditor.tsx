import { defaultValueCtx, Editor, parserCtx, remarkCtx, rootCtx, serializerCtx } from '@milkdown/kit/core';
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { commonmark, headingIdGenerator, syncHeadingIdPlugin } from '@milkdown/kit/preset/commonmark';
import { Slice } from '@milkdown/kit/prose/model';
import { Plugin } from '@milkdown/kit/prose/state';
import { gfm } from '@milkdown/kit/preset/gfm';
import type { Root } from '@milkdown/kit/transformer';
import { $prose, $remark } from '@milkdown/kit/utils';
import { prism } from '@milkdown/plugin-prism';
import { Milkdown, MilkdownProvider, useEditor } from '@milkdown/react';
import '@milkdown/kit/prose/view/style/prosemirror.css';
import '@milkdown/kit/prose/tables/style/tables.css';
import { memo, useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { milkdownHistory } from './milkdownHistory';
import { localImageView } from './milkdownLocalImages';
import { MilkdownSession } from './milkdownSession';
import { useTypewriterCentring } from './milkdownTypewriter';
import { sourceKeepingWriter } from './sourceKeepingWriter';
import { wikiLinkPlugin } from './wikiLinkPlugin';

export interface MilkdownEditorProps {
  // Read once, when the editor is created.
  content: string;
  onChange: (markdown: string) => void;
  // A scroll ratio to restore after mounting, or -1 for none.
  scrollPosRef: { current: number };
  // False while the editor is kept hidden: it is then inert.
  active?: boolean;
}

const wikiLink = $prose(() => wikiLinkPlugin);

// Headings get no id. Made from the heading's text, an id could be that of
// one of the program's own elements; nothing in the program uses them; and
// giving them out rewrites every heading of a just-opened document.
const commonmarkPlugins = commonmark.filter((plugin) => plugin !== syncHeadingIdPlugin);
const noHeadingId = () => '';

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

// Tells the session of the mounted view and of every changed document. The
// session makes the Markdown only after a pause in the edits, never when the
// editor opens; it writes the blocks left alone as they were in `content`,
// whose syntax tree is kept from the editor's own reading of it (a second
// reading of a long document would take seconds).
function sessionPlugins(session: MilkdownSession, content: string, root: HTMLElement, scrollPosRef: { current: number }): MilkdownPlugin[] {
  let loadedTree: Root | undefined;
  const keepLoadedTree = $remark('loadedTree', () => () => (tree: Root, file) => {
    if (!loadedTree && file.value === content) loadedTree = tree;
  });
  const follow = $prose(
    (ctx) =>
      new Plugin({
        view: (view) => {
          const remark = ctx.get(remarkCtx);
          const parseBlocks = (text: string) => (remark.runSync(remark.parse(text), text) as Root).children;
          const loadedBlocks = loadedTree?.children ?? null;
          const write = sourceKeepingWriter(content, view.state.doc, loadedBlocks, parseBlocks, ctx.get(serializerCtx));
          // Inline content joins the paragraph at the caret rather than
          // starting a block of its own.
          const insertMarkdown = (markdown: string) => {
            const parsed = ctx.get(parserCtx)(markdown);
            view.dispatch(view.state.tr.replaceSelection(Slice.maxOpen(parsed.content)).scrollIntoView());
          };
          session.mount(view, write, root, scrollPosRef, insertMarkdown);
          return {
            update: (updated, previous) => {
              if (updated.state.doc !== previous.doc) session.docChanged(updated.state.doc);
            },
          };
        },
      }),
  );
  return [...keepLoadedTree, follow];
}

function EditorRoot({ content, onChange, scrollPosRef, active = true }: MilkdownEditorProps) {
  const onChangeRef = useRef(onChange);
  const sessionRef = useRef<MilkdownSession | null>(null);
  const activeRef = useRef(active);

  useLayoutEffect(() => {
    onChangeRef.current = onChange;
  });

  // Created once per mount: later values of `content` never reach the editor.
  useEditor((root) => {
    sessionRef.current?.close();
    const loaded = content || '';
    const session = new MilkdownSession((markdown) => onChangeRef.current(markdown), loaded);
    sessionRef.current = session;
    session.setActive(activeRef.current);
    return Editor.make()
      .config((ctx) => {
        ctx.set(rootCtx, root);
        ctx.set(defaultValueCtx, loaded);
        ctx.set(headingIdGenerator.key, noHeadingId);
      })
      .use(commonmarkPlugins)
      .use(gfm)
      .use(untitledImages)
      .use(localImageView)
      .use(sessionPlugins(session, loaded, root, scrollPosRef))
      .use(prism)
      .use(wikiLink)
      .use(milkdownHistory);
  }, []);

  useEffect(() => () => sessionRef.current?.close(), []);
  useEffect(() => {
    activeRef.current = active;
    sessionRef.current?.setActive(active);
  }, [active]);

  const getWrapper = useCallback(() => sessionRef.current?.wrapper ?? null, []);
  useTypewriterCentring(getWrapper);

  return <Milkdown />;
}

export const MilkdownEditor = memo(function MilkdownEditor(props: MilkdownEditorProps) {
  return (
    <div className="h-full w-full bg-editor-surface">
      <MilkdownProvider>
        <EditorRoot {...props} />
      </MilkdownProvider>
    </div>
  );
});
