import { useEffect } from 'react';
import { openNewDocument, saveActiveDocument } from '../editor/document/documentState';
import { modalLayerOpen } from '../kit/modalLayer';
import { shellShortcut, type ShellShortcut } from './shortcuts';

function sendWindowEvent(name: 'editor:undo' | 'editor:redo'): void {
  window.dispatchEvent(new CustomEvent(name));
}

function shortcutActions(requestExport: () => void): Record<ShellShortcut, () => void> {
  return {
    save: saveActiveDocument,
    newFile: openNewDocument,
    export: requestExport,
    // The toolbar performs the step.
    undo: () => sendWindowEvent('editor:undo'),
    redo: () => sendWindowEvent('editor:redo'),
  };
}

// One "keydown" listener on the window, in the bubbling phase, so it sees the
// presses of every part of the page after their own handlers. While a dialog
// holds the keys the shortcuts stay away from the document behind it: Mod+Z
// in a dialog's field undoes in that field alone.
export function useGlobalShortcuts(requestExport: () => void): void {
  useEffect(() => {
    const actions = shortcutActions(requestExport);
    const onKeyDown = (event: KeyboardEvent) => {
      const shortcut = shellShortcut(event);
      if (shortcut === null || modalLayerOpen()) return;
      event.preventDefault();
      actions[shortcut]();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [requestExport]);
}
