import { useSyncExternalStore } from 'react';

// Whether the page has painted its first frame. What no part of the first
// screen shows (the overlays, the toolbar's dialogs) loads after it: every
// module fetched and run before that paint holds it up, and the window shows
// nothing of the program until then.
let painted = false;

// A frame callback runs just before its frame is painted; the task queued
// from it runs once the frame is out.
function subscribe(listener: () => void): () => void {
  if (painted) return () => {};
  let listening = true;
  requestAnimationFrame(() =>
    setTimeout(() => {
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
