import type { SourceView } from '../editor/documentState';
import type { TextKey } from '../i18n';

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
// from its history; the WYSIWYG editor keeps none, so while it is shown both
// stay enabled; any other view (a reader, a loading placeholder) has no steps.
export function undoFlags(activeFile: string | null, sourceView: SourceView | null, wysiwygShown: boolean): UndoFlags {
  if (activeFile === null) return { canUndo: false, canRedo: false };
  if (sourceView) return { canUndo: sourceView.undoDepth() > 0, canRedo: sourceView.redoDepth() > 0 };
  return { canUndo: wysiwygShown, canRedo: wysiwygShown };
}

// Ctrl or Meta with exactly "z" or "y": a key press that may have changed the
// editor's history.
export function isHistoryShortcut({ ctrlKey, metaKey, key }: Pick<KeyboardEvent, 'ctrlKey' | 'metaKey' | 'key'>): boolean {
  return (ctrlKey || metaKey) && (key === 'z' || key === 'y');
}
