import { useEffect, type RefObject } from 'react';
import { useModalLayer } from '../kit/modalLayer';

// While `isOpen` holds, the dialog is a modal layer that asks to close on the
// Escape key and on a mouse press whose target lies outside `panelRef`. The
// press itself decides, not the click, so a drag that starts inside the panel
// and ends outside keeps it open. Nothing is listened to while the dialog is
// closed.
export function useDialogDismiss(
  isOpen: boolean,
  panelRef: RefObject<HTMLElement | null>,
  onClose: () => void,
): void {
  useModalLayer(isOpen, panelRef, onClose);
  useEffect(() => {
    if (!isOpen) return;
    const handleMouseDown = (event: MouseEvent) => {
      const panel = panelRef.current;
      if (panel && !panel.contains(event.target as Node)) onClose();
    };
    document.addEventListener('mousedown', handleMouseDown);
    return () => document.removeEventListener('mousedown', handleMouseDown);
  }, [isOpen, panelRef, onClose]);
}
