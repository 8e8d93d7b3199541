import { confirmClose } from '../editor/document/closeQuestion';
import { keepBeforeExit } from '../editor/document/journal';

declare global {
  interface Window {
    __norvaneBeforeClose?: () => Promise<boolean>;
    __norvaneBeforeExit?: () => Promise<void>;
  }
}

// The native window awaits `__norvaneBeforeClose` before it closes or the
// page reloads, and stays when it answers false: edits are saved or, where
// they cannot be, the user is asked before they go with the window. A signal
// (a logout, a kill) ends the program after `__norvaneBeforeExit`, which asks
// nothing: edits are saved where auto save would save them, and every other
// unsaved text is left in the journal for the next start.
export function installCloseGuard(): void {
  window.__norvaneBeforeClose = confirmClose;
  window.__norvaneBeforeExit = keepBeforeExit;
}
