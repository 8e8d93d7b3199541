import type { RecoveredTexts } from '../editor/document/journal';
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

const nothingRecovered: RecoveredTexts = { names: [], changed: [], leftOver: 0 };

// Tells the user, in the interface's language and in one note, that the
// interface was loaded anew after its process ended, which unsaved texts
// were taken back from the journal (each by its file's full path, so a text
// for a file in an unexpected folder shows as such), whose files another
// program changed since, and how many texts the journal left unread.
export function reportRecovery(t: TranslateFn, recovered: RecoveredTexts = nothingRecovered): void {
  const reason = takeReason();
  const parts = reason === null ? [] : [t(reason)];
  if (recovered.names.length > 0) parts.push(t('recoveredTexts', { names: recovered.names.join(', ') }));
  if (recovered.changed.length > 0) parts.push(t('recoveredChanged', { names: recovered.changed.join(', ') }));
  if (recovered.leftOver > 0) parts.push(t('recoveredLeftOver', { count: String(recovered.leftOver) }));
  if (parts.length === 0) return;
  useToastStore.getState().showToast(reason === null ? 'warning' : 'error', parts.join(' '), recoveryToastDuration);
}
