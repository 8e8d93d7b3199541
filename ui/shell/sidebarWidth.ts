// Widths of the side panel host, in pixels.

// The activity bar, shown at the host's left edge whether or not the panel is.
export const activityBarWidth = 48;

// The limits of a drag of the resizer. A stored width outside them is shown
// as stored until the next drag.
export const minSidebarWidth = 160;
export const maxSidebarWidth = 480;

export interface SidebarDrag {
  // The pointer's horizontal position at the press.
  startX: number;
  // `sidebarWidth` at the press.
  startWidth: number;
}

export function draggedSidebarWidth(drag: SidebarDrag, pointerX: number): number {
  const width = drag.startWidth + pointerX - drag.startX;
  return Math.min(maxSidebarWidth, Math.max(minSidebarWidth, width));
}
