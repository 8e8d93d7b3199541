import { useLayoutEffect, useRef, type Ref } from 'react';
import { parseFrontMatter } from '../frontMatter/frontMatter';
import { showLocalImages, useDocumentFolder } from '../images/localImages';
import { followPreviewLink } from './previewLinks';
import { PreviewDom } from './previewDom';
import { PreviewSegments } from './previewSegments';

interface MarkdownPreviewProps {
  content: string;
  // Called when a text rendered in several slices is all there.
  onFilled?: () => void;
  ref?: Ref<HTMLDivElement>;
}

const pageStyle = { maxWidth: 'var(--editor-page-width, 800px)', margin: '0 auto', padding: '1rem 1.5rem' };

// How long the preview renders at a time, in ms. A change while typing takes
// far less; a large document just opened is shown from its start in slices,
// one per frame, so that the window answers while the rest is rendered.
const sliceTime = 25;

// The rendered body of `content`, following every new text; the front
// matter shows in the host's panel, not here. Its links never take
// the program's page elsewhere (see previewLinks). `ref` reaches the
// scrolling element, which the layout keeps in step with the editor pane.
// The preview changes as the new text is committed, before the frame is
// painted, so a key press shows in the editor and the preview together.
export function MarkdownPreview({ content, onFilled, ref }: MarkdownPreviewProps) {
  const pageRef = useRef<HTMLDivElement>(null);
  const preview = useRef<{ segments: PreviewSegments; dom: PreviewDom } | null>(null);
  const filled = useRef(onFilled);
  // Whether the page still lacks the end of a text, an older one included.
  const unfinished = useRef(false);
  const folder = useDocumentFolder();
  useLayoutEffect(() => {
    filled.current = onFilled;
  });

  useLayoutEffect(() => {
    const page = pageRef.current;
    if (!page) return;
    const { body } = parseFrontMatter(content);
    const { segments, dom } = (preview.current ??= { segments: new PreviewSegments(), dom: new PreviewDom(page) });
    let frame = 0;
    const showSlice = () => {
      const rendering = segments.render(body, performance.now() + sliceTime);
      dom.show(rendering.segments);
      showLocalImages(page, folder);
      if (!rendering.complete) {
        unfinished.current = true;
        frame = requestAnimationFrame(showSlice);
      } else if (unfinished.current) {
        unfinished.current = false;
        filled.current?.();
      }
    };
    showSlice();
    return () => cancelAnimationFrame(frame);
  }, [content, folder]);

  // The document's own HTML is shown inside the pane and nowhere else: the
  // pane is the containing block of whatever the document positions (fixed
  // included), clips what it paints, and stacks it in a context of its own,
  // so no element of a document can cover the editor or the program's bars.
  return (
    <div ref={ref} className="h-full w-1/2 overflow-y-auto bg-editor-surface isolate [contain:layout_paint]">
      <div
        ref={pageRef}
        className="markdown-preview"
        style={pageStyle}
        onClick={(event) => pageRef.current && followPreviewLink(event.nativeEvent, pageRef.current)}
      />
    </div>
  );
}
