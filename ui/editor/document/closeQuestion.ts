import { translateNow } from '../../i18n';
import { askQuestion } from '../../lib/askQuestion';
import { tabLabel } from '../../kit/tabLabel';
import { discardDocument, saveBeforeClose, saveForClose, unsavedDocuments, unsavedOnTabClose } from './documentState';
import { endJournal } from './journal';

const saveAnswer = 0;
const dontSaveAnswer = 1;

let asking: Promise<boolean> | null = null;

function askToSave(paths: string[]): Promise<number | null> {
  const names = paths.map(tabLabel).join('\n');
  return askQuestion(translateNow('unsavedOnClose', { names }), [
    translateNow('questionSave'),
    translateNow('questionDontSave'),
    translateNow('questionCancel'),
  ]);
}

async function askAndSave(): Promise<boolean> {
  await saveBeforeClose();
  const unsaved = unsavedDocuments();
  if (unsaved.length === 0) return true;
  const answer = await askToSave(unsaved.map(({ path }) => path));
  if (answer === dontSaveAnswer) return true;
  if (answer !== saveAnswer) return false;
  for (const document of unsaved) {
    // A failed write or a cancelled dialog has told the user why; the window
    // stays so the text is not lost.
    if ((await saveForClose(document)) === null) return false;
  }
  return true;
}

// Once the window may close, nothing unsaved is left that the user wants:
// the journal keeps no text for the next start.
async function askAndEnd(): Promise<boolean> {
  const leaving = await askAndSave();
  if (leaving) await endJournal();
  return leaving;
}

// Whether the window may close. Pending edits are saved first; then, when a
// document's text would be lost (a named one not on disk, an untitled one
// with text), one question offers to save them all, to close without saving,
// or to stay (cancel, Escape). A second request while the first is answered
// waits for the same answer.
export function confirmClose(): Promise<boolean> {
  asking ??= askAndEnd().finally(() => {
    asking = null;
  });
  return asking;
}

let closingTab: Promise<string | null> | null = null;

async function askAboutTab(path: string): Promise<string | null> {
  const unsaved = await unsavedOnTabClose(path);
  if (unsaved === null) return path;
  const answer = await askToSave([path]);
  if (answer === dontSaveAnswer) {
    discardDocument(path);
    return path;
  }
  return answer === saveAnswer ? saveForClose(unsaved) : null;
}

// The tab to close when the user closes the tab of `path`, or null to keep
// it. A document whose text would be lost with its tab asks first, as the
// window does: saved (an untitled one under the name chosen, whose tab is
// then the one to close), dropped, or kept (cancel, Escape, a failed save).
// A second request while one is answered is ignored.
export async function tabToClose(path: string): Promise<string | null> {
  if (closingTab !== null) return null;
  closingTab = askAboutTab(path);
  try {
    return await closingTab;
  } finally {
    closingTab = null;
  }
}
