import { isAtOrUnder } from '../../lib/pathTree';
import { useAppStore } from '../../store/useAppStore';
import { autoSaveWaiting, cancelAutoSave } from './autoSaveTimer';
import { heldEdits, savedTexts } from './pathRecords';
import { holdUntitled, saveHeldEdit, saveNamed, saveUntitledAs } from './saving';
import { inTurn, savesSettled } from './saveQueue';
import { currentDocument, flushEditorChanges, getDocumentText, isUntitled } from './shownDocument';

// What happens to the shown edit before its document goes: another tab is
// shown, its tab or the window closes, or its file is renamed or deleted. And
// the close questions' view of what would be lost.

// How a step keeps the shown edit. `holds`: the document is no longer shown
// afterwards, so a named edit is first held among the held edits, where a
// failed or declined write leaves it. `onlyIfWaited`: the step keeps nothing
// unless an auto save was waiting.
interface KeepRule {
  holds: boolean;
  onlyIfWaited: boolean;
}

const leavingTab: KeepRule = { holds: true, onlyIfWaited: false };
const closing: KeepRule = { holds: false, onlyIfWaited: false };
const beforeDiskChange: KeepRule = { holds: false, onlyIfWaited: true };

// The one step they share: the editor's last edit is taken and the waiting
// auto save stopped, so the edit is kept now instead of being dropped with
// the timer. An untitled text is held in memory (announced when an auto save
// was waiting for it); a named one, with auto save on, is written (or tried
// again after a failure). By then the store may already name another active
// document, so the target is the loaded one.
function keepShownEdit(rule: KeepRule): Promise<void> {
  flushEditorChanges();
  const waited = autoSaveWaiting();
  cancelAutoSave();
  const target = currentDocument();
  const text = getDocumentText();
  if (target === null || (rule.onlyIfWaited && !waited)) return Promise.resolve();
  const { path } = target;
  if (target.untitled) {
    holdUntitled(path, text, waited);
    return Promise.resolve();
  }
  if (rule.holds && !holdNamed(path, text)) return Promise.resolve();
  if (!useAppStore.getState().autoSave) return Promise.resolve();
  return inTurn(async () => {
    if (rule.holds) await saveHeldEdit(path);
    else await saveNamed(path, text, 'auto');
  });
}

// Holds a named document's edit not on disk, answering whether there is one.
function holdNamed(path: string, text: string): boolean {
  if (savedTexts.get(path) === text) {
    heldEdits.delete(path);
    return false;
  }
  heldEdits.set(path, text);
  return true;
}

// Before another document replaces the current text, and when the host goes
// away.
export function flushPendingSave(): Promise<void> {
  return keepShownEdit(leavingTab);
}

// Before a rename or a deletion on disk: a waiting auto save of the shown
// document runs now, while its file is still where the save expects it, and
// every save started before has ended. The shown document stays shown.
export async function settleSaves(): Promise<void> {
  await keepShownEdit(beforeDiskChange);
  await savesSettled();
}

// Before the window closes. Resolves once every save started before has
// ended.
export async function saveBeforeClose(): Promise<void> {
  await keepShownEdit(closing);
  await savesSettled();
}

// Before the tab of `path` closes: its edit is kept as when the window
// closes, or its held edit tried again with auto save on, but nothing new is
// held, since the tab may stay. Answers the document when closing its tab
// would still lose text, else null.
export async function unsavedOnTabClose(path: string): Promise<UnsavedDocument | null> {
  flushEditorChanges();
  if (currentDocument()?.path === path) await keepShownEdit(closing);
  else if (useAppStore.getState().autoSave && heldEdits.has(path)) await inTurn(() => saveHeldEdit(path));
  await savesSettled();
  return unsavedDocuments().find((document) => document.path === path) ?? null;
}

// The held edit of `path`, taken out of the held edits: once shown, the
// editor holds it.
export function takeHeldEdit(path: string): string | undefined {
  const text = heldEdits.get(path);
  heldEdits.delete(path);
  return text;
}

// A document whose text is not on disk, as closing the window finds it.
export interface UnsavedDocument {
  path: string;
  untitled: boolean;
}

// An unsaved document with the text that closing the window would lose.
export interface UnsavedText extends UnsavedDocument {
  text: string;
}

// The texts that closing the window would lose, in tab order: named
// documents' held edits, the shown one's text when it differs from its
// file, and untitled documents holding text.
export function unsavedTexts(): UnsavedText[] {
  const { openFiles, unsavedFiles } = useAppStore.getState();
  const shown = currentDocument();
  const documentText = getDocumentText();
  const found = new Map<string, UnsavedText>();
  for (const path of Object.keys(unsavedFiles)) {
    const text = (shown?.path === path ? documentText : savedTexts.get(path)) ?? '';
    if (text) found.set(path, { path, untitled: true, text });
  }
  for (const [path, text] of heldEdits) found.set(path, { path, untitled: false, text });
  if (shown !== null && !shown.untitled && documentText !== savedTexts.get(shown.path)) {
    found.set(shown.path, { path: shown.path, untitled: false, text: documentText });
  }
  const place = (path: string) => {
    const index = openFiles.indexOf(path);
    return index === -1 ? openFiles.length : index;
  };
  return [...found.values()].sort((first, second) => place(first.path) - place(second.path));
}

// The documents that closing the window would lose, in tab order.
export function unsavedDocuments(): UnsavedDocument[] {
  return unsavedTexts().map(({ path, untitled }) => ({ path, untitled }));
}

// The named documents at or under `path` whose text a deletion of `path`
// would take with it, in tab order: the editor first reports its last edit.
// Nothing is held, saved or dropped here, so a deletion the user declines
// leaves every text, and the journal of them, as it was.
export function unsavedUnder(path: string): UnsavedDocument[] {
  flushEditorChanges();
  return unsavedDocuments().filter((document) => !document.untitled && isAtOrUnder(document.path, path));
}

// Before the process ends by a signal: with auto save on, every named
// document whose edit is not on disk is written, unless that needs a
// question or the user's own save (see saveNamed); an untitled text stays
// in memory. Nothing waits in turn with the saves: one of them may be
// waiting for an answer that will never come.
export async function saveBeforeExit(): Promise<void> {
  flushEditorChanges();
  cancelAutoSave();
  if (!useAppStore.getState().autoSave) return;
  for (const { path, untitled, text } of unsavedTexts()) {
    if (!untitled) await saveNamed(path, text, 'exit');
  }
}

// Saves one document for a close question's "save": a named one over its
// file (asking about a change on disk), an untitled one through the Save-As
// dialog. Answers the path its text is safe under now (written, or replaced
// by the file's text at the user's choice), or null when it is not.
export function saveForClose({ path, untitled }: UnsavedDocument): Promise<string | null> {
  return inTurn(async () => {
    const shown = currentDocument()?.path === path;
    const text = shown ? getDocumentText() : (untitled ? savedTexts : heldEdits).get(path);
    if (text === undefined) return path;
    if (untitled) return saveUntitledAs(path, text);
    return (await saveNamed(path, text, 'manual')) === 'kept' ? null : path;
  });
}

// Before another command reads the file of `path` (an export): the editor's
// last edit is taken and an edit not on disk is saved as the close question's
// "save" does, asking about a change another program made meanwhile. Answers
// whether the file now holds what the editor shows; an untitled text never
// is on disk.
export async function saveBeforeReading(path: string): Promise<boolean> {
  flushEditorChanges();
  if (isUntitled(path)) return false;
  if (!unsavedDocuments().some((document) => document.path === path)) return true;
  return (await saveForClose({ path, untitled: false })) !== null;
}
