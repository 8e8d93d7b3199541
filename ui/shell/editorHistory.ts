import { getSourceView } from '../editor/documentState';
import { undoFlags, type UndoFlags } from './toolbarRules';

export type HistoryStep = 'undo' | 'redo';

// The WYSIWYG editor's editing root, in the page while that editor is shown.
const wysiwygEditingRoot = '.milkdown .editor';

export function readUndoFlags(activeFile: string | null): UndoFlags {
  const wysiwygShown = document.querySelector(wysiwygEditingRoot) !== null;
  return undoFlags(activeFile, getSourceView(), wysiwygShown);
}

// One step of the shown editor's history: the source editor's own history
// while it is mounted, else the web view's native editing command, which acts
// on the focused editable content (the WYSIWYG editor's included).
export function runHistoryStep(step: HistoryStep): void {
  const view = getSourceView();
  if (view) view[step]();
  else document.execCommand(step);
}
