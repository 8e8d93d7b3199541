import { translateNow } from '../i18n';
import { askQuestion } from '../lib/askQuestion';
import { tabLabel } from '../shell/tabLabel';
import { saveBeforeClose, saveForClose, unsavedDocuments } from './documentState';

const saveAnswer = 0;
const dontSaveAnswer = 1;

let asking: Promise<boolean> | null = null;

async function askAndSave(): Promise<boolean> {
  await saveBeforeClose();
  const unsaved = unsavedDocuments();
  if (unsaved.length === 0) return true;
  const names = unsaved.map(({ path }) => tabLabel(path)).join('\n');
  const answer = await askQuestion(translateNow('unsavedOnClose', { names }), [
    translateNow('questionSave'),
    translateNow('questionDontSave'),
    translateNow('questionCancel'),
  ]);
  if (answer === dontSaveAnswer) return true;
  if (answer !== saveAnswer) return false;
  for (const document of unsaved) {
    // A failed write or a cancelled dialog has told the user why; the window
    // stays so the text is not lost.
    if (!(await saveForClose(document))) return false;
  }
  return true;
}

// Whether the window may close. Pending edits are saved first; then, when a
// document's text would be lost (a named one not on disk, an untitled one
// with text), one question offers to save them all, to close without saving,
// or to stay (cancel, Escape). A second request while the first is answered
// waits for the same answer.
export function confirmClose(): Promise<boolean> {
  asking ??= askAndSave().finally(() => {
    asking = null;
  });
  return asking;
}
