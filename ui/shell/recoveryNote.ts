import type { TextKey, TranslateFn } from '../i18n';
import { useToastStore } from './toastStore';

// Long enough to be read: the user learns that typed text may be gone.
export const recoveryToastDuration = 10_000;

// What the native shell writes into the address when it loads the interface
// again because the page's process ended.
const reasons: Record<string, TextKey> = {
  crashed: 'recoveredCrashed',
  memory: 'recoveredMemory',
};

// Tells the user, in the interface's language, that the interface was loaded
// anew after its process ended, and takes the note out of the address so
// that a later reload does not tell it again.
export function reportRecovery(t: TranslateFn): void {
  const params = new URLSearchParams(window.location.search);
  const reason = params.get('recovered');
  if (reason === null) return;
  params.delete('recovered');
  const query = params.size > 0 ? `?${params}` : '';
  window.history.replaceState(window.history.state, '', `${window.location.pathname}${query}${window.location.hash}`);
  const key = Object.hasOwn(reasons, reason) ? reasons[reason] : reasons.crashed;
  useToastStore.getState().showToast('error', t(key), recoveryToastDuration);
}
