import type { TranslateFn } from '../../i18n';
import { useAppStore } from '../../store/useAppStore';
import { cancelPendingSave, hasUnsavedEdits, isUntitled, loadedDocumentPath, loadedEncoding } from './documentState';

interface EncodingChangeSteps {
  t: TranslateFn;
  // Reads the active document again with its remembered encoding.
  reload: (path: string) => void;
  scheduleSave: () => void;
}

// Reading the active document again in another encoding replaces its text.
// Edits not saved yet are dropped only when the user agrees; declined, the
// edits stay, with the encoding their text is in (which the status bar shows
// again) and their auto save. An untitled document has no file to read
// again, so its encoding stays as well.
export async function changeEncoding(path: string, encoding: string, steps: EncodingChangeSteps): Promise<void> {
  const { activeFile, setFileEncoding } = useAppStore.getState();
  const heldEncoding = loadedDocumentPath() === path ? loadedEncoding() : null;
  setFileEncoding(path, encoding);
  if (path !== activeFile) return;
  const keepEncoding = () => {
    if (heldEncoding !== null) setFileEncoding(path, heldEncoding);
  };
  if (isUntitled(path)) {
    keepEncoding();
    return;
  }
  if (heldEncoding !== null && hasUnsavedEdits()) {
    const savePending = cancelPendingSave();
    const reload = await window.confirm(steps.t('reloadDropsEdits', { encoding }));
    if (!reload) {
      keepEncoding();
      if (savePending) steps.scheduleSave();
      return;
    }
    // The document may have gone while the question was open.
    if (useAppStore.getState().activeFile !== path) return;
  }
  steps.reload(path);
}
