import { useEffect, useLayoutEffect } from 'react';
import { useAppStore } from '../../store/useAppStore';
import { flushEditorChanges, flushPendingSave, loadedDocumentPath } from './documentState';

// The editor first reports what it has not reported yet; then the auto save
// that was still waiting runs at once for the document the text belongs to.
function saveOutgoingDocument(): void {
  flushEditorChanges();
  void flushPendingSave();
}

// Before another document takes the host's place, or the host goes away, the
// outgoing document's last edits are saved (or, untitled, held) instead of
// being dropped with the cancelled auto-save timer. The store's listeners run
// as the active document changes, before React renders anything for it: the
// outgoing editor is still mounted, even when no document follows and the
// empty state replaces it. On unmount a layout cleanup runs before the
// editor's own cleanups. A document renamed on disk is not outgoing: it stays
// shown under its new path, its edits and its waiting auto save with it.
export function usePendingSaveFlush(): void {
  useEffect(
    () =>
      useAppStore.subscribe((state, previous) => {
        if (state.activeFile === previous.activeFile || state.activeFile === loadedDocumentPath()) return;
        saveOutgoingDocument();
      }),
    [],
  );
  useLayoutEffect(() => saveOutgoingDocument, []);
}
