import { getEditorBinding } from '../editor/document/documentState';
import { undoFlags, type UndoFlags } from '../kit/toolbarRules';

export type HistoryStep = 'undo' | 'redo';

// The WYSIWYG editor's editing root, in the page while that editor is shown
// (editors kept hidden for other documents do not count).
const wysiwygEditingRoot = '[data-shown-editor] .milkdown .editor';

export function readUndoFlags(activeFile: string | null): UndoFlags {
  const sourceHistory = getEditorBinding()?.historyDepths?.() ?? null;
  const wysiwygShown = document.querySelector(wysiwygEditingRoot) !== null;
  return undoFlags(activeFile, sourceHistory, wysiwygShown);
}

// One step of the shown editor's own history. Both editors keep one and
// register a binding that drives it: the web view's native command would
// bypass the WYSIWYG editor's history. The native command is left for a page
// where no editor is registered.
export function runHistoryStep(step: HistoryStep): void {
  const binding = getEditorBinding();
  if (binding) binding[step]();
  else document.execCommand(step);
}
