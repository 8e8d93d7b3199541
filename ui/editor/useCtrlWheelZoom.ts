import { useEffect } from 'react';
import { zoomedIn, zoomedOut } from '../kit/zoom';
import { useAppStore } from '../store/useAppStore';

// Ctrl with the wheel over `area` zooms the editor instead of scrolling it.
// The listener is not passive, so it may keep the web view from zooming the
// page. The Meta key does not count.
export function useCtrlWheelZoom(area: HTMLElement | null): void {
  useEffect(() => {
    if (!area) return;
    const zoomWithWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      const { zoom, setZoom } = useAppStore.getState();
      setZoom(event.deltaY < 0 ? zoomedIn(zoom) : zoomedOut(zoom));
    };
    area.addEventListener('wheel', zoomWithWheel, { passive: false });
    return () => area.removeEventListener('wheel', zoomWithWheel);
  }, [area]);
}
