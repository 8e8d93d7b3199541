import { useEffect } from 'react';
import { useToastStore, type ToastKind } from '../kit/toastStore';

const boxClasses = 'fixed bottom-4 right-4 z-50 max-w-sm px-4 py-2 rounded shadow-lg text-sm whitespace-pre-line';

const kindClasses: Record<ToastKind, string> = {
  success: 'bg-green-600 text-white',
  error: 'bg-red-600 text-white',
  info: 'bg-blue-600 text-white',
  warning: 'bg-amber-500 text-white',
};

const kindRoles: Record<ToastKind, 'status' | 'alert'> = {
  success: 'status',
  info: 'status',
  warning: 'alert',
  error: 'alert',
};

// Shows the current toast in the bottom right-hand corner and dismisses it
// when its time is up. Each new toast record restarts the time, so an older
// timer never removes a newer toast.
export function ToastContainer() {
  const toast = useToastStore((state) => state.toast);
  const dismissToast = useToastStore((state) => state.dismissToast);

  useEffect(() => {
    if (!toast) return;
    const timer = setTimeout(dismissToast, toast.duration);
    return () => clearTimeout(timer);
  }, [toast, dismissToast]);

  if (!toast) return null;
  return (
    <div
      data-testid="toast"
      data-toast-kind={toast.kind}
      role={kindRoles[toast.kind]}
      className={`${boxClasses} ${kindClasses[toast.kind]}`}
    >
      {toast.text}
    </div>
  );
}
