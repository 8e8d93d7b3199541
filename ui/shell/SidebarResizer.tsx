import { useEffect, useState, type MouseEvent as ReactMouseEvent } from 'react';
import { joinClassNames } from '../lib/joinClassNames';
import { useAppStore } from '../store/useAppStore';
import { draggedSidebarWidth, shownSidebarWidth, sidebarRoom, type SidebarDrag } from './sidebarWidth';

// While a drag lasts the whole page shows the resize cursor and selects no
// text; afterwards the style sheet's defaults return.
function setBodyDragStyle(dragging: boolean): void {
  document.body.style.cursor = dragging ? 'col-resize' : '';
  document.body.style.userSelect = dragging ? 'none' : '';
}

// The drag under way, if any. From the press on the strip until the button
// is released anywhere, every pointer move in the document sets the width.
function useSidebarDrag(): [SidebarDrag | null, (drag: SidebarDrag) => void] {
  const [drag, setDrag] = useState<SidebarDrag | null>(null);

  useEffect(() => {
    if (!drag) return;
    const follow = (event: MouseEvent) =>
      useAppStore.getState().setSidebarWidth(draggedSidebarWidth(drag, event.clientX, sidebarRoom(window.innerWidth)));
    const stop = () => setDrag(null);
    setBodyDragStyle(true);
    document.addEventListener('mousemove', follow);
    document.addEventListener('mouseup', stop);
    return () => {
      document.removeEventListener('mousemove', follow);
      document.removeEventListener('mouseup', stop);
      setBodyDragStyle(false);
    };
  }, [drag]);

  return [drag, setDrag];
}

// The 4 px strip between the side panel and the main column that changes
// the side panel's width. A drag starts from the width shown, which a narrow
// window may keep below the stored one, and stops where the main column
// would get too narrow.
export function SidebarResizer() {
  const [drag, startDrag] = useSidebarDrag();

  const onMouseDown = (event: ReactMouseEvent) => {
    event.preventDefault();
    const startWidth = shownSidebarWidth(useAppStore.getState().sidebarWidth, sidebarRoom(window.innerWidth));
    startDrag({ startX: event.clientX, startWidth });
  };

  return (
    <div
      role="separator"
      aria-orientation="vertical"
      className={joinClassNames(
        'w-1 shrink-0 z-10 cursor-col-resize transition-colors',
        drag ? 'bg-primary' : 'bg-transparent hover:bg-primary/50',
      )}
      onMouseDown={onMouseDown}
    />
  );
}
