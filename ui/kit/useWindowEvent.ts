import { useEffect } from 'react';

// Hears a window event for as long as the component is mounted.
export function useWindowEvent(type: string, listener: () => void): void {
  useEffect(() => {
    window.addEventListener(type, listener);
    return () => window.removeEventListener(type, listener);
  }, [type, listener]);
}
