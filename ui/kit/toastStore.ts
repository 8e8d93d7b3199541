import { create } from 'zustand';

export type ToastKind = 'success' | 'error' | 'info' | 'warning';

export interface Toast {
  // The time the toast was shown, in milliseconds since the epoch.
  id: number;
  kind: ToastKind;
  text: string;
  // Display time in milliseconds.
  duration: number;
}

export const defaultToastDuration = 3000;
export const errorToastDuration = 4000;

interface ToastState {
  toast: Toast | null;
  showToast: (kind: ToastKind, text: string, duration?: number | null) => void;
  dismissToast: () => void;
}

function durationFor(kind: ToastKind, duration: number | null | undefined): number {
  if (duration !== undefined && duration !== null) return duration;
  return kind === 'error' ? errorToastDuration : defaultToastDuration;
}

// The one toast slot. A new toast replaces the shown one at once; the slot
// lives only in memory.
export const useToastStore = create<ToastState>()((set) => ({
  toast: null,
  showToast: (kind, text, duration) =>
    set({ toast: { id: Date.now(), kind, text, duration: durationFor(kind, duration) } }),
  dismissToast: () => set({ toast: null }),
}));
