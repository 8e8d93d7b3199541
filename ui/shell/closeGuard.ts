import { flushPendingSave } from '../editor/documentState';

declare global {
  interface Window {
    __norvaneBeforeClose?: () => Promise<void>;
  }
}

// The native window awaits this before it closes, so an edit still waiting
// for its auto save reaches the disk instead of going with the window.
export function installCloseGuard(): void {
  window.__norvaneBeforeClose = flushPendingSave;
}
