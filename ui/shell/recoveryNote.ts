import type { TextKey, TranslateFn } from '../i18n';
import { useToastStore } from '../kit/toastStore';

// Long enough to be read: the user learns what became of the unsaved text.
export const recoveryToastDuration = 10_000;

// What the native shell writes into the address when it loads the interface
// again because the page's process ended.
const reasons: Record<string, TextKey> = {
  crashed: 'recoveredCrashed',
  memory: 'recoveredMemory',
};

// The reason the interface was loaded anew, taken out of the address so that
// a later reload does not tell it again; null on an ordinary load.
function takeReason(): TextKey | null {
  const params = new URLSearchParams(window.location.search);
  const reason = params.get('recovered');
  if (reason === null) return null;
  params.delete('recovered');
  const query = params.size > 0 ? `?${params}` : '';
  window.history.replaceState(window.history.state, '', `${window.location.pathname}${query}${window.location.hash}`);
  return Object.hasOwn(reasons, reason) ? reasons[reason] : reasons.crashed;
}

// Tells the user, in the interface's language and in one note, that the
// interface was loaded anew after its process ended, and which unsaved texts
// (`recovered`, their tab names) were taken back from the journal.
export function reportRecovery(t: TranslateFn, recovered: readonly string[] = []): void {
  const reason = takeReason();
  const parts = reason === null ? [] : [t(reason)];
  if (recovered.length > 0) parts.push(t('recoveredTexts', { names: recovered.join(', ') }));
  if (parts.length === 0) return;
  useToastStore.getState().showToast(reason === null ? 'warning' : 'error', parts.join(' '), recoveryToastDuration);
}
