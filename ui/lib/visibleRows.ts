// Which rows of a long list of equal rows to draw, and where the keys that
// move between rows lead. A folder of ten thousand documents, or an outline
// of ten thousand headings, would otherwise build every row at once and
// freeze the window while it lays them out.

// The height of one row, in pixels; every row has it, so a row's place
// follows from its index alone.
export const rowHeight = 28;

// Rows drawn beyond each edge of the viewport, so that a short scroll shows
// rows already laid out.
const overscan = 10;

// Rows [start, end) of the list.
export interface RowRange {
  start: number;
  end: number;
}

// The rows that meet the viewport, `top` being the viewport's top edge in
// the list's own coordinates (how far the list has scrolled past it).
export function rowsInView(top: number, viewportHeight: number, count: number): RowRange {
  const first = Math.floor(Math.max(0, top) / rowHeight);
  const last = Math.ceil((Math.max(0, top) + viewportHeight) / rowHeight);
  return { start: Math.max(0, first - overscan), end: Math.min(count, last + overscan) };
}

// The row a navigation key leads to from row `from`, or null for any other
// key. `pageRows` is how many rows the viewport holds.
export function rowAfterKey(key: string, from: number, count: number, pageRows: number): number | null {
  const step: Record<string, number> = {
    ArrowDown: 1,
    ArrowUp: -1,
    PageDown: Math.max(1, pageRows - 1),
    PageUp: -Math.max(1, pageRows - 1),
    Home: -count,
    End: count,
  };
  if (!(key in step) || count === 0) return null;
  return Math.min(count - 1, Math.max(0, from + step[key]));
}

// The scroll position that brings row `index` wholly into a viewport now
// at `top`, moving as little as possible; `top` itself when it is in view.
export function scrollToShow(index: number, top: number, viewportHeight: number): number {
  const rowTop = index * rowHeight;
  if (rowTop < top) return rowTop;
  if (rowTop + rowHeight > top + viewportHeight) return rowTop + rowHeight - viewportHeight;
  return top;
}
