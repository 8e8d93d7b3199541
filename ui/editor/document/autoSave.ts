import { useMemo, useRef } from 'react';
import { useAppStore } from '../../store/useAppStore';
import { autoSaveDelay, autoSaveWaiting, cancelAutoSave, delayLeft, noteChange, startAutoSave } from './autoSaveTimer';
import { savedTexts } from './pathRecords';
import { holdUntitled, saveNamed, saveUntitledAs } from './saving';
import { inTurn } from './saveQueue';
import { activeDocument, flushEditorChanges, getDocumentText, shownEditUnsaved } from './shownDocument';

// The shown document's two saves: the auto save some time after the last
// change, and the user's own.

export async function autoSaveActiveDocument(): Promise<void> {
  flushEditorChanges();
  if (!useAppStore.getState().autoSave) return;
  const target = activeDocument();
  if (target === null) return;
  const text = getDocumentText();
  if (target.untitled) holdUntitled(target.path, text);
  else await inTurn(() => saveNamed(target.path, text, 'auto'));
}

export async function saveActiveDocument(): Promise<void> {
  flushEditorChanges();
  const target = activeDocument();
  if (target === null) return;
  const text = getDocumentText();
  await inTurn(() => (target.untitled ? saveUntitledAs(target.path, text) : saveNamed(target.path, text, 'manual')));
}

function waitToAutoSave(delay: number): void {
  startAutoSave(delay, () => void autoSaveActiveDocument());
}

function restartAutoSave(): void {
  noteChange();
  cancelAutoSave();
  const delay = autoSaveDelay();
  if (delay !== null) waitToAutoSave(delay);
}

// Turning auto save off cancels a waiting auto save: the edit stays, is held
// when another document is shown and is asked about at close. Turning it on
// starts the wait for an edit not yet saved. A new interval counts from the
// last change, so a save that is overdue under it runs at once.
export function followAutoSaveSettings(): void {
  const delay = autoSaveDelay();
  if (delay === null) cancelAutoSave();
  else if (autoSaveWaiting()) waitToAutoSave(delayLeft(delay));
  else if (shownEditUnsaved()) waitToAutoSave(delay);
}

// Every change restarts the timer, so the auto save runs the chosen interval
// after the last change. `markClean` records a freshly loaded text under the
// path of the host's latest render.
export function useAutoSave(activePath: string | null): { scheduleSave(): void; markClean(text: string): void } {
  const activePathRef = useRef(activePath);
  activePathRef.current = activePath;
  return useMemo(
    () => ({
      scheduleSave: restartAutoSave,
      markClean: (text: string) => {
        if (activePathRef.current !== null) savedTexts.set(activePathRef.current, text);
      },
    }),
    [],
  );
}
