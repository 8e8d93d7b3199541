import { releaseAfterClosing } from '../../lib/memoryRelease';
import { useAppStore } from '../../store/useAppStore';
import { followAutoSaveSettings } from './autoSave';
import { heldEdits, savedTexts } from './pathRecords';
import { forgetClosedDocuments } from './shownDocument';

// The document state's one door: the shown document, its saves, what happens
// to an edit before its document goes, and the records kept per path. One
// state for the whole page, kept in these modules; nothing of it persists.

export { setDocumentStats, setEncodingStatus, setSaveStatus } from './saveStatus';
export { autoSaveActiveDocument, saveActiveDocument, useAutoSave } from './autoSave';
export { cancelPendingSave } from './autoSaveTimer';
export { dropSelectionIn, focusShownEditor, openForTyping, openNewDocument } from './editorFocus';
export {
  flushPendingSave,
  saveBeforeClose,
  saveBeforeReading,
  saveForClose,
  settleSaves,
  takeHeldEdit,
  type UnsavedDocument,
  unsavedDocuments,
  unsavedOnTabClose,
  unsavedUnder,
} from './leaving';
export { heldEdits, pathRecords, recordRead, savedTexts, textForDisk, textFromDisk } from './pathRecords';
export { rewriteFiles, takeUnshownChanges, type TextChange } from './rewrites';
export { textsChanged } from './textsChanged';
export { recheckShownDocument } from './saving';
export {
  clearEditorBinding,
  discardDocument,
  dropPathRecords,
  type EditorBinding,
  flushEditorChanges,
  getDocumentText,
  getEditorBinding,
  getSourceView,
  getWysiwygEditor,
  hasUnsavedEdits,
  isUntitled,
  loadedDocumentPath,
  loadedEncoding,
  movePathRecords,
  setDocumentPath,
  setDocumentText,
  setEditorBinding,
  setSourceView,
} from './shownDocument';

// An untitled text belongs to the open document of that name only. Once the
// name is closed or saved under a file name, a new untitled document that
// receives the same name must start empty. A change of the auto-save settings
// applies to the edit shown now.
useAppStore.subscribe((state, previous) => {
  if (state.autoSave !== previous.autoSave || state.autoSaveInterval !== previous.autoSaveInterval) {
    followAutoSaveSettings();
  }
  if (state.openFiles !== previous.openFiles) {
    releaseAfterClosing(closedTextSizes(previous.openFiles, state.openFiles), state.openFiles.length === 0);
    forgetClosedDocuments();
  }
  if (state.unsavedFiles === previous.unsavedFiles) return;
  for (const name of Object.keys(previous.unsavedFiles)) {
    if (!Object.hasOwn(state.unsavedFiles, name)) savedTexts.delete(name);
  }
});

// The text sizes of the documents whose tabs closed, as their records still
// hold them.
function closedTextSizes(before: readonly string[], after: readonly string[]): number[] {
  const open = new Set(after);
  const closed = before.filter((path) => !open.has(path));
  return closed.map((path) => (heldEdits.get(path) ?? savedTexts.get(path) ?? '').length);
}
