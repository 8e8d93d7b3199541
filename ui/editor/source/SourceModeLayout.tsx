import { memo, useRef } from 'react';
import type { EditorProps } from '../document/editorProps';
import { MarkdownPreview } from '../preview/MarkdownPreview';
import { useScrollSync } from './scrollSync';
import { SourceEditor } from './SourceEditor';

// The source editor on the left, its live preview on the right, their scroll
// positions kept in step. The editor pane scrolls without showing a scroll
// bar; the preview's bar stands for both.
export const SourceModeLayout = memo(function SourceModeLayout({ content, history, onChange, scrollPosRef }: EditorProps) {
  const editorPane = useRef<HTMLDivElement>(null);
  const previewPane = useRef<HTMLDivElement>(null);
  const followEditor = useScrollSync(editorPane, previewPane);
  return (
    <div className="flex h-full w-full">
      <div
        ref={editorPane}
        className="h-full w-1/2 overflow-y-auto border-r border-border [scrollbar-width:none] [&::-webkit-scrollbar]:hidden"
      >
        <SourceEditor content={content} history={history} onChange={onChange} scrollPosRef={scrollPosRef} />
      </div>
      <MarkdownPreview ref={previewPane} content={content} onFilled={followEditor} />
    </div>
  );
});
