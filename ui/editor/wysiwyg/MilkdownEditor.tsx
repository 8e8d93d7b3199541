import { defaultValueCtx, Editor, editorStateOptionsCtx, parserCtx, remarkCtx, rootCtx, serializerCtx } from '@milkdown/kit/core';
import type { MilkdownPlugin } from '@milkdown/kit/ctx';
import { headingIdGenerator } from '@milkdown/kit/preset/commonmark';
import { Slice } from '@milkdown/kit/prose/model';
import { closeHistory } from '@milkdown/kit/prose/history';
import { Plugin } from '@milkdown/kit/prose/state';
import type { Root } from '@milkdown/kit/transformer';
import { $prose, $remark } from '@milkdown/kit/utils';
import { Milkdown, MilkdownProvider, useEditor } from '@milkdown/react';
import '@milkdown/kit/prose/view/style/prosemirror.css';
import '@milkdown/kit/prose/tables/style/tables.css';
import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTranslation } from '../../i18n';
import { replaceChangedBlocks } from './blockReplace';
import { codeHighlightPlugin } from './codeHighlight';
import { editableReleasePlugin } from './editableReleasePlugin';
import { milkdownHistory } from './milkdownHistory';
import { localImageView } from './milkdownLocalImages';
import { markdownPlugins, noHeadingId } from './milkdownMarkdown';
import { MilkdownPiecedLoad } from './pieces/milkdownPiecedLoad';
import { MilkdownSession, restoreScroll } from './milkdownSession';
import { useTypewriterCentring } from './milkdownTypewriter';
import { readsInPieces } from './pieces/piecedReading';
import { type SyntaxBlock, sourceKeepingWriter } from './sourceKeepingWriter';
import { wikiLinkPlugin } from './wikiLinkPlugin';

export interface MilkdownEditorProps {
  // Read once, when the editor is created.
  content: string;
  onChange: (markdown: string) => void;
  // A scroll ratio to restore after mounting, or -1 for none.
  scrollPosRef: { current: number };
  // False while the editor is kept hidden: it is then inert.
  active?: boolean;
  // The texts before `content` (see EditorProps): the editor is created from
  // the first and takes the later ones and `content` as steps of its history.
  history?: readonly string[];
}

const wikiLink = $prose(() => wikiLinkPlugin);
const codeHighlight = $prose(() => codeHighlightPlugin);
const editableRelease = $prose(() => editableReleasePlugin);

// Tells the session of the mounted view and of every changed document. The
// session makes the Markdown only after a pause in the edits, never when the
// editor opens; it writes the blocks left alone as they were in `content`,
// whose syntax tree is kept from the editor's own reading of it (a second
// reading of a long document would take seconds), or as they were in the
// last text set from outside. A long text loaded in pieces mounts the
// session once its last piece is in; the edits kept meanwhile are then
// reported as any other, or at once when they are wanted now or the editor
// is hidden (a hidden editor reports nothing by itself).
function sessionPlugins(
  session: MilkdownSession,
  content: string,
  root: HTMLElement,
  scrollPosRef: { current: number },
  pieced: MilkdownPiecedLoad | null,
  isActive: () => boolean,
): MilkdownPlugin[] {
  // The text whose syntax tree the editor's next reading keeps, and the tree.
  let treeWanted: { text: string; tree?: Root } | null = pieced ? null : { text: content };
  const keepTree = $remark('keptTree', () => () => (tree: Root, file) => {
    if (treeWanted && !treeWanted.tree && file.value === treeWanted.text) treeWanted.tree = tree;
  });
  const loaded = treeWanted;
  const follow = $prose(
    (ctx) =>
      new Plugin({
        view: (view) => {
          const remark = ctx.get(remarkCtx);
          const parseBlocks = (text: string) => (remark.runSync(remark.parse(text), text) as Root).children;
          // Inline content joins the paragraph at the caret rather than
          // starting a block of its own.
          const insertMarkdown = (markdown: string) => {
            const parsed = ctx.get(parserCtx)(markdown);
            view.dispatch(view.state.tr.replaceSelection(Slice.maxOpen(parsed.content)).scrollIntoView());
          };
          // A text set from outside is one step of the editor's history,
          // never joined to the typing before it. Its blocks are then written
          // back as that text has them, not as the serializer would.
          const replaceMarkdown = (markdown: string) => {
            const read: { text: string; tree?: Root } = { text: markdown };
            treeWanted = read;
            const parsed = ctx.get(parserCtx)(markdown);
            treeWanted = null;
            const change = replaceChangedBlocks(view.state, parsed);
            if (change) view.dispatch(closeHistory(change));
            if (read.tree) session.writeAs(sourceKeepingWriter(markdown, view.state.doc, read.tree.children, parseBlocks, ctx.get(serializerCtx)));
          };
          const mount = (loadedBlocks: SyntaxBlock[] | null, scrollTo: { current: number }) => {
            const write = sourceKeepingWriter(content, view.state.doc, loadedBlocks, parseBlocks, ctx.get(serializerCtx));
            session.mount(view, write, root, scrollTo, { insertMarkdown, replaceMarkdown });
          };
          if (pieced) {
            // The place of a mode switch is restored once the whole document
            // is there, at once, unless the view was scrolled meanwhile.
            const wrapper = root.closest<HTMLElement>('[data-scroll-wrapper]');
            const scrollTop = wrapper?.scrollTop;
            void pieced.finish(view, ctx, {
              mounted: (blocks) => {
                if (wrapper && wrapper.scrollTop === scrollTop && scrollPosRef.current >= 0) restoreScroll(wrapper, scrollPosRef.current);
                mount(blocks, { current: -1 });
              },
              insertMarkdown,
              edited: (asked) => {
                if (asked || !isActive()) session.flushChanges();
              },
            });
          } else {
            mount(loaded?.tree?.children ?? null, scrollPosRef);
            treeWanted = null;
          }
          return {
            update: (updated, previous) => {
              if (updated.state.doc !== previous.doc) session.docChanged(updated.state.doc);
            },
          };
        },
      }),
  );
  return [...keepTree, follow];
}

function EditorRoot({ content, history, onChange, scrollPosRef, active = true }: MilkdownEditorProps) {
  const { t } = useTranslation();
  const onChangeRef = useRef(onChange);
  const sessionRef = useRef<MilkdownSession | null>(null);
  const activeRef = useRef(active);
  const piecedRef = useRef<MilkdownPiecedLoad | null>(null);
  const [loadingRest, setLoadingRest] = useState(false);

  useLayoutEffect(() => {
    onChangeRef.current = onChange;
  });

  // Created once per mount: later values of `content` never reach the editor.
  useEditor((root) => {
    sessionRef.current?.close();
    piecedRef.current?.cancel();
    const shown = content || '';
    const loaded = history?.[0] ?? shown;
    // The steps end at the text the host holds: written back as that text,
    // the document is no news.
    const session = new MilkdownSession((markdown) => onChangeRef.current(markdown), shown);
    sessionRef.current = session;
    session.setActive(activeRef.current);
    if (history) session.takeSteps([...history.slice(1), shown]);
    // A long text opens with its first screen; the rest follows in pieces.
    const pieced = readsInPieces(loaded) ? MilkdownPiecedLoad.start(loaded, setLoadingRest) : null;
    piecedRef.current = pieced;
    return Editor.make()
      .config((ctx) => {
        ctx.set(rootCtx, root);
        ctx.set(defaultValueCtx, pieced ? '' : loaded);
        ctx.set(headingIdGenerator.key, noHeadingId);
        if (pieced) ctx.set(editorStateOptionsCtx, (options) => ({ ...options, doc: pieced.firstDocument(ctx) }));
      })
      .use(markdownPlugins)
      .use(localImageView)
      .use(sessionPlugins(session, loaded, root, scrollPosRef, pieced, () => activeRef.current))
      .use(pieced ? pieced.plugin : [])
      .use(codeHighlight)
      .use(wikiLink)
      .use(milkdownHistory)
      .use(editableRelease);
  }, []);

  useEffect(
    () => () => {
      piecedRef.current?.cancel();
      sessionRef.current?.close();
    },
    [],
  );
  useEffect(() => {
    activeRef.current = active;
    sessionRef.current?.setActive(active);
  }, [active]);

  const getWrapper = useCallback(() => sessionRef.current?.wrapper ?? null, []);
  useTypewriterCentring(getWrapper);

  return (
    <>
      {loadingRest && (
        <div role="status" data-testid="editor-loading-rest" className="sticky top-0 z-10 px-4 py-1 text-sm text-muted-foreground bg-editor-surface">
          {t('loadingDocumentRest')}
        </div>
      )}
      <Milkdown />
    </>
  );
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
