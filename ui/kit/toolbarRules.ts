import type { TextKey } from '../i18n';

// How many steps a history holds each way.
export interface HistoryDepths {
  undo: number;
  redo: number;
}

export interface UndoFlags {
  canUndo: boolean;
  canRedo: boolean;
}

// An untitled document is saved through the save dialog, so its button says
// "save as"; a named document, or none, gets the plain save.
export function saveTitleKey(activeFile: string | null, unsavedFiles: Record<string, string>): TextKey {
  return activeFile !== null && Object.hasOwn(unsavedFiles, activeFile) ? 'saveAs' : 'saveFile';
}

// Whether the undo and redo buttons can make a step. The source editor tells
// from its history; the WYSIWYG editor does not report its own, so while it is
// shown both stay enabled; any other view (a reader, a loading placeholder)
// has no steps.
export function undoFlags(activeFile: string | null, sourceHistory: HistoryDepths | null, wysiwygShown: boolean): UndoFlags {
  if (activeFile === null) return { canUndo: false, canRedo: false };
  if (sourceHistory) return { canUndo: sourceHistory.undo > 0, canRedo: sourceHistory.redo > 0 };
  return { canUndo: wysiwygShown, canRedo: wysiwygShown };
}

// Ctrl or Meta with exactly "z" or "y": a key press that may have changed the
// editor's history.
export function isHistoryShortcut({ ctrlKey, metaKey, key }: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'key'>): boolean {
  return (ctrlKey || metaKey) && (key === 'z' || key === 'y');
}
