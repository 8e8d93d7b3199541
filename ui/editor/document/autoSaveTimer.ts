import { useAppStore } from '../../store/useAppStore';

// The one auto-save timer of the page and the time of the last change it
// counts from.

// The auto save's delay when the stored interval is unusable.
const defaultAutoSaveSeconds = 10;

let autoSaveTimer: ReturnType<typeof setTimeout> | null = null;
let lastChangeAt = 0;

// The auto save's delay in milliseconds, or null while auto save is off.
export function autoSaveDelay(): number | null {
  const { autoSave, autoSaveInterval } = useAppStore.getState();
  if (!autoSave) return null;
  const seconds = Number.isFinite(autoSaveInterval) && autoSaveInterval > 0 ? autoSaveInterval : defaultAutoSaveSeconds;
  return seconds * 1000;
}

export function autoSaveWaiting(): boolean {
  return autoSaveTimer !== null;
}

export function cancelAutoSave(): void {
  if (autoSaveTimer !== null) clearTimeout(autoSaveTimer);
  autoSaveTimer = null;
}

// Cancels the pending auto save, answering whether there was one, so that
// nothing is written while the user decides about the edits; the caller
// starts it again when the edits stay.
export function cancelPendingSave(): boolean {
  const pending = autoSaveWaiting();
  cancelAutoSave();
  return pending;
}

export function startAutoSave(delay: number, save: () => void): void {
  cancelAutoSave();
  autoSaveTimer = setTimeout(() => {
    autoSaveTimer = null;
    save();
  }, delay);
}

export function noteChange(): void {
  lastChangeAt = Date.now();
}

// The delay left of `delay` counted from the last change; 0 when overdue.
export function delayLeft(delay: number): number {
  return Math.max(0, lastChangeAt + delay - Date.now());
}
