import type { TextKey, TranslateFn } from '../i18n';
import { useToastStore } from '../kit/toastStore';

interface StartNotice {
  kind: string;
  path: string;
  reason: string;
}

declare global {
  interface Window {
    // Set by the native shell before the page's scripts run, when this start
    // could not use parts of its data folder.
    __norvaneStartNotices?: StartNotice[];
  }
}

// Long enough to be read: the user learns what of the program will not work.
export const startNoticeDuration = 10_000;

const texts: Record<string, TextKey> = {
  dataFolder: 'startDataFolderUnusable',
  lock: 'startLockUnusable',
  socket: 'startSocketUnusable',
  journal: 'startJournalUnusable',
};

// Tells the user, in the interface's language and in one warning, what of
// the data folder this start could not use, once per page.
export function reportStartNotice(t: TranslateFn): void {
  const notices = window.__norvaneStartNotices;
  delete window.__norvaneStartNotices;
  const known = (notices ?? []).filter((notice) => Object.hasOwn(texts, notice.kind));
  if (known.length === 0) return;
  const text = known.map((notice) => t(texts[notice.kind], { path: notice.path, reason: notice.reason })).join(' ');
  useToastStore.getState().showToast('warning', text, startNoticeDuration);
}
