import { useCallback, useEffect, useRef, type RefObject } from 'react';

export type ScrollSide = 'editor' | 'preview';

export interface ScrollPanes {
  editor: HTMLElement | null;
  preview: HTMLElement | null;
}

function scrollRange(element: HTMLElement): number {
  return element.scrollHeight - element.clientHeight;
}

// Keeps the two panes at the same scroll ratio. The side being scrolled
// drives until the next frame, so the mirrored pane's own scroll event, which
// arrives before that frame's callbacks, is taken for the echo it is and not
// mirrored back. An echo that the web view delivers a frame later is known by
// the position it reports, the one just set: mirrored back, it would move the
// driving pane whenever the other one has grown meanwhile (a preview still
// filling in). Answers the function that each side's scroll event calls.
export function createScrollSync(
  panes: () => ScrollPanes,
  nextFrame: (callback: () => void) => void = requestAnimationFrame,
): (side: ScrollSide) => void {
  let driver: ScrollSide | null = null;
  const echoes: Partial<Record<ScrollSide, number>> = {};
  return (side) => {
    const other: ScrollSide = side === 'editor' ? 'preview' : 'editor';
    if (driver === other) return;
    const { [side]: source, [other]: target } = panes();
    const echo = echoes[side];
    delete echoes[side];
    if (echo !== undefined && source && Math.abs(source.scrollTop - echo) < 1) return;
    driver = side;
    if (!source || !target || scrollRange(source) <= 0 || scrollRange(target) <= 0) {
      driver = null;
      return;
    }
    target.scrollTop = (source.scrollTop / scrollRange(source)) * scrollRange(target);
    echoes[other] = target.scrollTop;
    nextFrame(() => (driver = null));
  };
}

// Sets the first element from `start` upwards that has something to scroll
// to `ratio` of its scroll range.
export function restoreScrollRatio(start: HTMLElement | null, ratio: number): void {
  let element = start;
  while (element && element.scrollHeight <= element.clientHeight) element = element.parentElement;
  if (element) element.scrollTop = ratio * scrollRange(element);
}

// Keeps the panes in step while both are there. Answers a function that
// brings the preview to the editor's ratio, for when the preview has grown.
export function useScrollSync(
  editor: RefObject<HTMLElement | null>,
  preview: RefObject<HTMLElement | null>,
): () => void {
  const syncRef = useRef<((side: ScrollSide) => void) | null>(null);
  useEffect(() => {
    const sync = createScrollSync(() => ({ editor: editor.current, preview: preview.current }));
    syncRef.current = sync;
    const editorPane = editor.current;
    const previewPane = preview.current;
    const onEditorScroll = () => sync('editor');
    const onPreviewScroll = () => sync('preview');
    editorPane?.addEventListener('scroll', onEditorScroll, { passive: true });
    previewPane?.addEventListener('scroll', onPreviewScroll, { passive: true });
    return () => {
      syncRef.current = null;
      editorPane?.removeEventListener('scroll', onEditorScroll);
      previewPane?.removeEventListener('scroll', onPreviewScroll);
    };
  }, [editor, preview]);
  return useCallback(() => syncRef.current?.('editor'), []);
}
