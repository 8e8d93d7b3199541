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
