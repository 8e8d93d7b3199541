import { defaultValueCtx, Editor, editorViewCtx, rootCtx, serializerCtx } from '@milkdown/kit/core';
import { listener, listenerCtx } from '@milkdown/kit/plugin/listener';
import { commonmark } from '@milkdown/kit/preset/commonmark';
import { gfm } from '@milkdown/kit/preset/gfm';
import { $prose } from '@milkdown/kit/utils';
import { prism } from '@milkdown/plugin-prism';
import { Milkdown, MilkdownProvider, useEditor } from '@milkdown/react';
import { memo, useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { milkdownHistory } from './milkdownHistory';
import { MilkdownSession } from './milkdownSession';
import { useTypewriterCentring } from './milkdownTypewriter';
import { wikiLinkPlugin } from './wikiLinkPlugin';

export interface MilkdownEditorProps {
  // Read once, when the editor is created.
  content: string;
  onChange: (markdown: string) => void;
  // A scroll ratio to restore after mounting, or -1 for none.
  scrollPosRef: { current: number };
}

const wikiLink = $prose(() => wikiLinkPlugin);

function EditorRoot({ content, onChange, scrollPosRef }: MilkdownEditorProps) {
  const onChangeRef = useRef(onChange);
  const sessionRef = useRef<MilkdownSession | null>(null);

  useLayoutEffect(() => {
    onChangeRef.current = onChange;
  });

  // Created once per mount: later values of `content` never reach the editor.
  useEditor((root) => {
    sessionRef.current?.close();
    const session = new MilkdownSession((markdown) => onChangeRef.current(markdown));
    sessionRef.current = session;
    return Editor.make()
      .config((ctx) => {
        ctx.set(rootCtx, root);
        ctx.set(defaultValueCtx, content || '');
        ctx
          .get(listenerCtx)
          .updated((_ctx, doc) => session.docUpdated(doc))
          .markdownUpdated((_ctx, markdown) => session.markdownUpdated(markdown))
          .mounted((mountedCtx) =>
            session.mount(mountedCtx.get(editorViewCtx), mountedCtx.get(serializerCtx), root, scrollPosRef),
          );
      })
      .use(commonmark)
      .use(gfm)
      .use(listener)
      .use(prism)
      .use(wikiLink)
      .use(milkdownHistory);
  }, []);

  useEffect(() => () => sessionRef.current?.close(), []);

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
