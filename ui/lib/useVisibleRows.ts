import { useCallback, useLayoutEffect, useState, type RefObject } from 'react';
import { rowsInView, scrollToShow, type RowRange } from './visibleRows';

interface Viewport {
  // The viewport's top edge in the list's coordinates.
  top: number;
  height: number;
}

// The viewport of `scroller` over `list`, which it holds somewhere in its
// content. Before the scroller has a height (not laid out yet), the window's
// height stands in: the scroller is never taller.
function measure(scroller: HTMLElement, list: HTMLElement): Viewport {
  return {
    top: scroller.getBoundingClientRect().top - list.getBoundingClientRect().top,
    height: scroller.clientHeight || window.innerHeight,
  };
}

// The rows of `list` (of `count` equal rows) that the scroller shows, kept
// up to date as it scrolls or changes size, and `reveal`, which scrolls the
// least needed to show one row whole.
export function useVisibleRows(
  scroller: RefObject<HTMLElement | null>,
  list: RefObject<HTMLElement | null>,
  count: number,
): { range: RowRange; viewportHeight: number; reveal: (index: number) => void } {
  const [viewport, setViewport] = useState<Viewport>({ top: 0, height: window.innerHeight });

  useLayoutEffect(() => {
    const box = scroller.current;
    const rows = list.current;
    if (!box || !rows) return;
    const update = () => setViewport(measure(box, rows));
    update();
    box.addEventListener('scroll', update, { passive: true });
    const resizes = new ResizeObserver(update);
    resizes.observe(box);
    return () => {
      box.removeEventListener('scroll', update);
      resizes.disconnect();
    };
  }, [scroller, list, count]);

  const reveal = useCallback(
    (index: number) => {
      const box = scroller.current;
      const rows = list.current;
      if (!box || !rows) return;
      const { top, height } = measure(box, rows);
      box.scrollTop += scrollToShow(index, top, height) - top;
    },
    [scroller, list],
  );

  return { range: rowsInView(viewport.top, viewport.height, count), viewportHeight: viewport.height, reveal };
}
