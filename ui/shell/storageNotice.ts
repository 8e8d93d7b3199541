import { useEffect, useRef } from 'react';
import type { TextKey, TranslateFn } from '../i18n';
import { checkStoredSettings } from '../store/recordStorage';
import { listenForStorageProblems, type StorageProblem } from '../store/storageProblems';
import { useToastStore } from '../kit/toastStore';

// Long enough to be read: settings chosen may not come back.
export const storageNoticeDuration = 10_000;

const problemKeys: Record<StorageProblem['kind'], TextKey> = {
  unreadable: 'settingsUnreadable',
  oversized: 'settingsOversized',
  notKept: 'settingsNotKept',
};

function problemText(problem: StorageProblem, t: TranslateFn): string {
  return t(problemKeys[problem.kind], problem.kind === 'notKept' ? { reason: problem.reason } : undefined);
}

// Tells the user of each problem with the stored settings as the store finds
// it, in the interface's language at that moment. A problem found while the
// last notice is still shown joins it rather than hiding it.
export function useStorageNotices(t: TranslateFn): void {
  const translate = useRef(t);
  translate.current = t;
  useEffect(() => {
    let shownId: number | null = null;
    const stop = listenForStorageProblems((problems) => {
      const toasts = useToastStore.getState();
      const text = problems.map((problem) => problemText(problem, translate.current)).join(' ');
      const shown = toasts.toast;
      toasts.showToast('warning', shown !== null && shown.id === shownId ? `${shown.text} ${text}` : text, storageNoticeDuration);
      shownId = useToastStore.getState().toast?.id ?? null;
    });
    void checkStoredSettings();
    return stop;
  }, []);
}
