import { useAppStore } from '../../store/useAppStore';
import { followAutoSaveSettings } from './autoSave';
import { savedTexts } from './pathRecords';
import { forgetClosedDocuments } from './shownDocument';

// The document state's one door: the shown document, its saves, what happens
// to an edit before its document goes, and the records kept per path. One
// state for the whole page, kept in these modules; nothing of it persists.

export { setDocumentStats, setEncodingStatus, setSaveStatus } from '../saveStatus';
export { autoSaveActiveDocument, saveActiveDocument, useAutoSave } from './autoSave';
export { cancelPendingSave } from './autoSaveTimer';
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
} from './leaving';
export { heldEdits, pathRecords, recordRead, savedTexts, textForDisk, textFromDisk } from './pathRecords';
export { rewriteFiles, type TextChange } from './rewrites';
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
  if (state.openFiles !== previous.openFiles) forgetClosedDocuments();
  if (state.unsavedFiles === previous.unsavedFiles) return;
  for (const name of Object.keys(previous.unsavedFiles)) {
    if (!Object.hasOwn(state.unsavedFiles, name)) savedTexts.delete(name);
  }
});
