// Widths of the side panel host, in pixels.

// The activity bar, shown at the host's left edge whether or not the panel is.
export const activityBarWidth = 48;

// The limits of a drag of the resizer. A stored width outside them is shown
// as stored until the next drag, as far as the window leaves room for it.
export const minSidebarWidth = 160;
export const maxSidebarWidth = 480;

// The resizer's strip between the host and the main column.
export const resizerWidth = 4;

// What the main column's bars need on one line: the toolbar's buttons and the
// status bar's zoom, counts (up to seven digits) and encoding beside a save
// message. A narrow window takes width from the side panel before the main
// column drops below it.
export const mainColumnMinWidth = 460;

const reservedWidth = activityBarWidth + resizerWidth + mainColumnMinWidth;

// The most the panel may take in a window `windowWidth` wide, never less than
// the drag's lower limit.
export function sidebarRoom(windowWidth: number): number {
  return Math.max(minSidebarWidth, windowWidth - reservedWidth);
}

// The same limits as styles that follow the window's width as it changes:
// for the panel's box and its column, and for the host holding the bar too.
export const panelMaxWidth = `max(${minSidebarWidth}px, calc(100vw - ${reservedWidth}px))`;
export const hostMaxWidth = `max(${activityBarWidth + minSidebarWidth}px, calc(100vw - ${resizerWidth + mainColumnMinWidth}px))`;

export interface SidebarDrag {
  // The pointer's horizontal position at the press.
  startX: number;
  // The panel's width at the press, as shown.
  startWidth: number;
}

// The panel's width as shown for the stored `sidebarWidth`, in a window that
// leaves `room` for it.
export function shownSidebarWidth(sidebarWidth: number, room: number): number {
  return Math.min(sidebarWidth, room);
}

// The width a drag sets: within the drag's limits and the window's `room`.
export function draggedSidebarWidth(drag: SidebarDrag, pointerX: number, room: number): number {
  const width = drag.startWidth + pointerX - drag.startX;
  return Math.min(maxSidebarWidth, room, Math.max(minSidebarWidth, width));
}
