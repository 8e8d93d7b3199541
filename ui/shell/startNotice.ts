import type { TextKey, TranslateFn } from '../i18n';
import { useToastStore } from '../kit/toastStore';

declare global {
  interface Window {
    // Set by the native shell before the page's scripts run, when this start
    // could not use a part of its data folder.
    __norvaneStartNotice?: { kind: string; path: string; reason: string };
  }
}

// Long enough to be read: the user learns what of the program will not work.
export const startNoticeDuration = 10_000;

const texts: Record<string, TextKey> = {
  dataFolder: 'startDataFolderUnusable',
  lock: 'startLockUnusable',
  socket: 'startSocketUnusable',
};

// Tells the user, in the interface's language, what of the data folder this
// start could not use, once per page.
export function reportStartNotice(t: TranslateFn): void {
  const notice = window.__norvaneStartNotice;
  if (notice === undefined || !Object.hasOwn(texts, notice.kind)) return;
  delete window.__norvaneStartNotice;
  useToastStore.getState().showToast('warning', t(texts[notice.kind], { path: notice.path, reason: notice.reason }), startNoticeDuration);
}
