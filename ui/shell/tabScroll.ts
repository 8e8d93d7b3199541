// How far one press of a scroll button moves the tab strip, in pixels.
export const tabScrollStep = 200;

export type StripMetrics = Pick<HTMLElement, 'scrollLeft' | 'scrollWidth' | 'clientWidth'>;

export interface ScrollButtons {
  left: boolean;
  right: boolean;
}

// Which scroll buttons the strip needs: left once it has been scrolled at all,
// right while more than one pixel of tabs lies beyond its right edge.
export function scrollButtons({ scrollLeft, scrollWidth, clientWidth }: StripMetrics): ScrollButtons {
  return { left: scrollLeft > 0, right: scrollLeft < scrollWidth - clientWidth - 1 };
}

export interface TabSpan {
  // The tab's left and right edges in the strip's scrolled content, in pixels.
  start: number;
  end: number;
}

// The strip's scroll position that shows the whole tab, moving as little as
// it can: unchanged when the tab is in view already; a tab wider than the
// strip shows its start. The strip scrolls by whole pixels, and a tab's edges
// may lie between them, so the position is rounded towards showing more.
export function scrollLeftShowing({ scrollLeft, clientWidth }: Omit<StripMetrics, 'scrollWidth'>, tab: TabSpan): number {
  if (tab.start < scrollLeft) return Math.floor(tab.start);
  if (tab.end > scrollLeft + clientWidth) return Math.floor(Math.min(tab.start, Math.ceil(tab.end - clientWidth)));
  return scrollLeft;
}
