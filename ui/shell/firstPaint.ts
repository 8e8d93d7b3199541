import { useSyncExternalStore } from 'react';

// Whether the page has painted the interface's first frame. What no part of
// the first screen shows (the overlays, the toolbar's dialogs) loads after
// it: every module fetched and run before that paint holds it up, and the
// window shows only the page's loading placeholder until then. The moment is
// marked on the page's timeline ("interface-painted") for the start-up
// benchmark.
let painted = false;

// A frame callback runs just before its frame is painted; the task queued
// from it runs once the frame is out.
function subscribe(listener: () => void): () => void {
  if (painted) return () => {};
  let listening = true;
  requestAnimationFrame(() =>
    setTimeout(() => {
      if (!painted) performance.mark('interface-painted');
      painted = true;
      if (listening) listener();
    }, 0),
  );
  return () => {
    listening = false;
  };
}

const hasPainted = () => painted;

export function useFirstPaintDone(): boolean {
  return useSyncExternalStore(subscribe, hasPainted);
}
