import { confirmClose } from '../editor/document/closeQuestion';

declare global {
  interface Window {
    __norvaneBeforeClose?: () => Promise<boolean>;
  }
}

// The native window awaits this before it closes or the page reloads, and
// stays when it answers false: edits are saved or, where they cannot be, the
// user is asked before they go with the window.
export function installCloseGuard(): void {
  window.__norvaneBeforeClose = confirmClose;
}
