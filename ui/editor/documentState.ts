import type { EditorView } from '@codemirror/view';
import { useMemo, useRef } from 'react';
import { translateNow } from '../i18n';
import { errorText } from '../lib/errorText';
import { askQuestion } from '../lib/askQuestion';
import { invoke } from '../lib/invoke';
import { releaseAfterClosing } from '../lib/memoryRelease';
import { isAtOrUnder, movedPath } from '../lib/pathTree';
import { tabLabel } from '../shell/tabLabel';
import { useToastStore } from '../shell/toastStore';
import { useAppStore } from '../store/useAppStore';
import { askAboutDiskChange, type DiskChoice, diskStateOf } from './diskCheck';
import { keptEditors } from './keptEditors';
import { editorText, type LineEnding, lineEndingOf, textWithLineEnding } from './lineEndings';
import { failedClass, savedClass, setSaveStatus, statusTime } from './saveStatus';

export { setDocumentStats, setEncodingStatus, setSaveStatus } from './saveStatus';

// The active document outside any component: its text, the last saved or held
// text per path, the shown editor, one auto-save timer and the two saves. One
// state for the whole page, kept in this module; nothing of it persists.

// The shown editor (WYSIWYG or source) while it is mounted.
export interface EditorBinding {
  // Reports through the editor's onChange, synchronously, any edit it has not
  // reported yet; does nothing when everything was reported.
  flushChanges(): void;
  undo(): void;
  redo(): void;
  // The steps the editor's history holds each way, for an editor that can
  // tell them (the source editor).
  historyDepths?(): { undo: number; redo: number };
  // Puts Markdown at the editor's own caret, read as Markdown (an image link
  // becomes an image), for an editor that holds a document tree.
  insertMarkdown?(markdown: string): void;
  // Puts Markdown in place of the whole document as one step of the editor's
  // history, for an editor that holds a document tree.
  replaceMarkdown?(markdown: string): void;
  // Puts `text` in place of the whole text as one step of the editor's
  // history, for an editor that holds the text itself (the source editor).
  replaceText?(text: string): void;
}

// The document a save may act on and whether it was untitled when loaded.
interface SaveTarget {
  path: string;
  untitled: boolean;
}

// The loaded document, with the encoding its text was last read or written in.
interface LoadedDocument extends SaveTarget {
  encoding: string;
}

// The auto save's delay when the stored interval is unusable.
const defaultAutoSaveSeconds = 10;
const markdownFilter = { name: 'Markdown', extensions: ['md'] };
// Every document is written as UTF-8, whatever it was read in.
const writtenEncoding = 'UTF-8';
const removedFile = Symbol('removed');

let documentText = '';
let sourceView: EditorView | null = null;
let editorBinding: EditorBinding | null = null;
let autoSaveTimer: ReturnType<typeof setTimeout> | null = null;
let lastChangeAt = 0;
let loadedDocument: LoadedDocument | null = null;
let saveQueue: Promise<unknown> = Promise.resolve();

// Path → the text last read from or written to disk (with "\n" line
// endings, as the editors hold it); for an untitled name, the only place its
// text lives.
export const savedTexts = new Map<string, string>();

// Path → the edited text of a named document that is not shown and is not on
// disk: its save failed or was declined, or auto save is off. The host shows
// it from here when the document becomes active again instead of reading the
// file, and closing the window asks about it.
export const heldEdits = new Map<string, string>();

// Path → what the file held when the user was last asked about a change made
// by another program, so an auto save asks once per change.
const askedDiskStates = new Map<string, string | typeof removedFile>();

// Path → the reason of its failed save, once reported; a failing auto save
// of the same document is reported once until a save of it succeeds.
const reportedFailures = new Map<string, string>();

// Path → the line ending a named document was read with, where it is not
// "\n"; its writes put it back.
const lineEndings = new Map<string, LineEnding>();

// Path → whether a save already asked about it: its text was read with
// characters that could not be decoded replaced by U+FFFD, so writing it
// back destroys the bytes the file holds there.
const lossyReads = new Map<string, boolean>();

// Every record the document state keeps per document path. Renaming or
// deleting a path on disk moves or drops the entries at or under it in each
// (movePathRecords, dropPathRecords).
export const pathRecords: readonly Map<string, unknown>[] = [
  savedTexts,
  heldEdits,
  askedDiskStates,
  reportedFailures,
  lineEndings,
  lossyReads,
  keptEditors,
];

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

// A named document's records serve its tab: once the tab is closed they would
// only keep its whole text alive for the rest of the session. They go once
// the saves started before have ended (a queued write still needs its line
// ending), unless the path is open again by then, still the loaded document
// (its outgoing save compares against them) or holds an edit not on disk.
function forgetClosedDocuments(): void {
  void inTurn(async () => {
    const open = new Set(useAppStore.getState().openFiles);
    const closed = (path: string) =>
      !open.has(path) && path !== loadedDocument?.path && !heldEdits.has(path) && !isUntitled(path);
    for (const records of pathRecords) {
      for (const path of [...records.keys()]) if (closed(path)) records.delete(path);
    }
  });
}

export function getDocumentText(): string {
  return documentText;
}

export function setDocumentText(text: string): void {
  documentText = text;
}

export function setSourceView(view: EditorView | null): void {
  sourceView = view;
}

export function getSourceView(): EditorView | null {
  return sourceView;
}

// No handle of the WYSIWYG editor is kept; callers treat it as absent.
export function getWysiwygEditor(): null {
  return null;
}

export function setEditorBinding(binding: EditorBinding): void {
  editorBinding = binding;
}

// An editor that unmounts after its successor registered must not remove it.
export function clearEditorBinding(binding: EditorBinding): void {
  if (editorBinding === binding) editorBinding = null;
}

export function getEditorBinding(): EditorBinding | null {
  return editorBinding;
}

export function flushEditorChanges(): void {
  editorBinding?.flushChanges();
}

export function isUntitled(path: string): boolean {
  try {
    return Object.hasOwn(useAppStore.getState().unsavedFiles, path);
  } catch {
    return false;
  }
}

// The document the current text belongs to, or null while none is loaded
// (a load under way or failed, no document, a reader's tab). Saving writes
// only this document, so it never puts one file's text into another.
// `encoding` is the one its text was read in.
export function setDocumentPath(path: string | null, encoding = writtenEncoding): void {
  const outgoing = loadedDocument?.path;
  loadedDocument = path === null ? null : { path, untitled: isUntitled(path), encoding };
  if (outgoing !== undefined && outgoing !== path) forgetClosedDocuments();
}

// The path of the document the current text belongs to, or null.
export function loadedDocumentPath(): string | null {
  return currentDocument()?.path ?? null;
}

// The encoding the loaded document's text was last read or written in, or
// null when no document is loaded.
export function loadedEncoding(): string | null {
  return loadedDocument?.encoding ?? null;
}

// A named document's text as read from disk, turned into the text the
// editors hold; the file's line ending is kept for its writes.
export function textFromDisk(path: string, text: string): string {
  const ending = lineEndingOf(text);
  if (ending === '\n') lineEndings.delete(path);
  else lineEndings.set(path, ending);
  return editorText(text);
}

// Records whether the text last read for `path` lost bytes in decoding.
export function recordRead(path: string, lossy: boolean): void {
  if (lossy) lossyReads.set(path, false);
  else lossyReads.delete(path);
}

// The bytes' text a write of `text` to `path` puts on disk.
export function textForDisk(path: string, text: string): string {
  return textWithLineEnding(text, lineEndings.get(path) ?? '\n');
}

// Whether the loaded document's text differs from what was last read or
// written for it; an untitled document always counts. The editor first
// reports an edit it still holds.
export function hasUnsavedEdits(): boolean {
  flushEditorChanges();
  const target = currentDocument();
  if (target === null) return false;
  return target.untitled || savedTexts.get(target.path) !== documentText;
}

// A path renamed on disk: every record of a path at or under `oldPath`, the
// loaded document included, now belongs to the same place under `newPath`.
// Untitled names have no file and stay.
export function movePathRecords(oldPath: string, newPath: string): void {
  const reached = (path: string) => !isUntitled(path) && isAtOrUnder(path, oldPath);
  // Nothing existed at the new path: what is recorded there belonged to a
  // file gone since.
  const stale = (path: string) => !isUntitled(path) && isAtOrUnder(path, newPath);
  for (const records of pathRecords) {
    const moved = [...records].filter(([path]) => reached(path));
    for (const path of [...records.keys()]) if (reached(path) || stale(path)) records.delete(path);
    for (const [path, value] of moved) records.set(movedPath(path, oldPath, newPath), value);
  }
  if (loadedDocument !== null && !loadedDocument.untitled && reached(loadedDocument.path)) {
    loadedDocument = { ...loadedDocument, path: movedPath(loadedDocument.path, oldPath, newPath) };
  }
}

// A path deleted on disk: every record of a path at or under it goes. When
// the loaded document is among them, its pending auto save is dropped and
// its text no longer belongs to any file, so nothing writes it back.
export function dropPathRecords(path: string): void {
  const reached = (recorded: string) => !isUntitled(recorded) && isAtOrUnder(recorded, path);
  for (const records of pathRecords) {
    for (const recorded of [...records.keys()]) if (reached(recorded)) records.delete(recorded);
  }
  if (loadedDocument !== null && !loadedDocument.untitled && reached(loadedDocument.path)) {
    cancelAutoSave();
    loadedDocument = null;
  }
}

// The loaded document, unless it was closed or saved under a file name since
// it was loaded: then the current text no longer belongs to that name.
function currentDocument(): SaveTarget | null {
  if (loadedDocument === null || isUntitled(loadedDocument.path) !== loadedDocument.untitled) return null;
  return loadedDocument;
}

// The loaded document while it is also the active one.
function activeDocument(): SaveTarget | null {
  const target = currentDocument();
  return target !== null && target.path === useAppStore.getState().activeFile ? target : null;
}

function showSaved(what: string): void {
  setSaveStatus(`${what} ${statusTime()}`, savedClass);
}

// Saves run one after another: a question about a document, or its write,
// ends before the next save looks at the disk.
function inTurn<T>(step: () => Promise<T>): Promise<T> {
  const result = saveQueue.then(step);
  saveQueue = result.catch(() => undefined);
  return result;
}

type SaveKind = 'manual' | 'auto';

// "saved": the text is on disk. "reloaded": the user took the file's text in
// place of the edit. "kept": nothing was written; the edit stays in the
// editor or among the held edits.
type SaveOutcome = 'saved' | 'reloaded' | 'kept';

async function writeDocument(path: string, text: string): Promise<void> {
  await invoke('write_file', { path, content: textForDisk(path, text) });
  savedTexts.set(path, text);
  // The next load must decode the UTF-8 now on disk, not the encoding the
  // file was read in.
  useAppStore.getState().setFileEncoding(path, writtenEncoding);
  if (loadedDocument?.path === path) loadedDocument = { ...loadedDocument, encoding: writtenEncoding };
  if (heldEdits.get(path) === text) heldEdits.delete(path);
  askedDiskStates.delete(path);
  reportedFailures.delete(path);
  lossyReads.delete(path);
}

// The reason reaches the user, not only the console. A manual save says so
// every time; an auto save that keeps failing for one document says it once.
function reportFailure(path: string, error: unknown, kind: SaveKind): void {
  console.error(kind === 'manual' ? 'Save failed:' : 'Auto-save failed:', error);
  if (kind === 'manual') setSaveStatus('保存失败', failedClass);
  else if (reportedFailures.has(path)) return;
  const reason = errorText(error, String(error));
  reportedFailures.set(path, reason);
  useToastStore.getState().showToast('error', translateNow('saveFailedWithReason', { name: tabLabel(path), error: reason }));
}

// The file's text replaces the edit: recorded as the saved text, the held
// edit dropped, and the shown document read again in the encoding the
// file's text was found in.
function takeDiskText(path: string, text: string, encoding: string): void {
  useAppStore.getState().setFileEncoding(path, encoding);
  savedTexts.set(path, text);
  heldEdits.delete(path);
  askedDiskStates.delete(path);
  reportedFailures.delete(path);
  readShownAgain(path);
}

// The host reads the shown document's file again, as when it is opened.
function readShownAgain(path: string): void {
  if (currentDocument()?.path === path) window.dispatchEvent(new CustomEvent('document:reload', { detail: { path } }));
}

// Whether to write over the file: yes while it still holds what was last read
// or written; otherwise the user decides. An auto save asks once per change
// on disk; a manual save asks every time.
async function confirmDiskWrite(path: string, kind: SaveKind): Promise<DiskChoice> {
  const recorded = savedTexts.get(path);
  if (recorded === undefined) return 'overwrite';
  const state = await diskStateOf(path, recorded);
  // A file that cannot be read but is still there: the write reports its
  // own failure.
  if (state.kind === 'unchanged' || state.kind === 'unreadable') return 'overwrite';
  const seen = state.kind === 'removed' ? removedFile : state.text;
  if (kind === 'auto' && askedDiskStates.get(path) === seen) return 'keep';
  askedDiskStates.set(path, seen);
  const choice = await askAboutDiskChange(path, state);
  if (choice === 'reload' && state.kind === 'changed') takeDiskText(path, textFromDisk(path, state.text), state.encoding);
  return choice;
}

// Whether to write a text that was read with undecodable bytes replaced:
// only when the user agrees, since the write destroys those bytes. An auto
// save asks once per read; a manual save asks every time.
async function confirmLossyWrite(path: string, kind: SaveKind): Promise<boolean> {
  const asked = lossyReads.get(path);
  if (asked === undefined) return true;
  if (kind === 'auto' && asked) return false;
  lossyReads.set(path, true);
  const answer = await askQuestion(translateNow('lossyTextSave', { name: tabLabel(path) }), [
    translateNow('questionSave'),
    translateNow('questionCancel'),
  ]);
  return answer === 0;
}

// A manual save writes even an unchanged document; a failed write changes
// nothing, so the next save tries again.
async function saveNamed(path: string, text: string, kind: SaveKind): Promise<SaveOutcome> {
  if (kind === 'auto' && savedTexts.get(path) === text) return 'saved';
  const choice = await confirmDiskWrite(path, kind);
  if (choice === 'reload') return 'reloaded';
  if (choice === 'keep' || !(await confirmLossyWrite(path, kind))) return 'kept';
  try {
    await writeDocument(path, text);
  } catch (error) {
    reportFailure(path, error, kind);
    return 'kept';
  }
  showSaved(kind === 'manual' ? '已手动保存' : '已自动保存');
  return 'saved';
}

// "未保存文档2.md" suggests itself; ".md" alone suggests "未命名.md".
function suggestedFileName(untitledName: string): string {
  const stem = untitledName.endsWith('.md') ? untitledName.slice(0, -'.md'.length) : untitledName;
  return `${stem || '未命名'}.md`;
}

// Answers the path the text was saved under, or null when it was not.
// Cancelling the dialog leaves the document untitled and shows nothing.
async function saveUntitledAs(name: string, text: string): Promise<string | null> {
  try {
    const chosen = await invoke<string | null>('plugin:dialog|save', {
      options: { defaultPath: suggestedFileName(name), filters: [markdownFilter] },
    });
    if (!chosen) return null;
    // A new file, even where one was read before: the untitled text's own
    // "\n" line endings go to disk.
    lineEndings.delete(chosen);
    await writeDocument(chosen, text);
    useAppStore.getState().renameFile(name, chosen);
    showSaved('已保存');
    return chosen;
  } catch (error) {
    reportFailure(name, error, 'manual');
    return null;
  }
}

// An untitled text is held in memory only, so holding it never waits.
function holdUntitled(path: string, text: string): void {
  savedTexts.set(path, text);
  showSaved('已缓存');
}

export async function autoSaveActiveDocument(): Promise<void> {
  flushEditorChanges();
  if (!useAppStore.getState().autoSave) return;
  const target = activeDocument();
  if (target === null) return;
  const text = documentText;
  if (target.untitled) holdUntitled(target.path, text);
  else await inTurn(() => saveNamed(target.path, text, 'auto'));
}

export async function saveActiveDocument(): Promise<void> {
  flushEditorChanges();
  const target = activeDocument();
  if (target === null) return;
  const text = documentText;
  await inTurn(() => (target.untitled ? saveUntitledAs(target.path, text) : saveNamed(target.path, text, 'manual')));
}

// The auto save's delay in milliseconds, or null while auto save is off.
function autoSaveDelay(): number | null {
  const { autoSave, autoSaveInterval } = useAppStore.getState();
  if (!autoSave) return null;
  const seconds = Number.isFinite(autoSaveInterval) && autoSaveInterval > 0 ? autoSaveInterval : defaultAutoSaveSeconds;
  return seconds * 1000;
}

function cancelAutoSave(): void {
  if (autoSaveTimer !== null) clearTimeout(autoSaveTimer);
  autoSaveTimer = null;
}

// Cancels the pending auto save, answering whether there was one, so that
// nothing is written while the user decides about the edits; the caller
// starts it again when the edits stay.
export function cancelPendingSave(): boolean {
  const pending = autoSaveTimer !== null;
  cancelAutoSave();
  return pending;
}

function startAutoSave(delay: number): void {
  cancelAutoSave();
  autoSaveTimer = setTimeout(() => {
    autoSaveTimer = null;
    void autoSaveActiveDocument();
  }, delay);
}

function restartAutoSave(): void {
  lastChangeAt = Date.now();
  cancelAutoSave();
  const delay = autoSaveDelay();
  if (delay !== null) startAutoSave(delay);
}

// Whether the shown document's text differs from what is on disk (named) or
// held (untitled).
function shownEditUnsaved(): boolean {
  const target = currentDocument();
  if (target === null) return false;
  return documentText !== (savedTexts.get(target.path) ?? (target.untitled ? '' : undefined));
}

// Turning auto save off cancels a waiting auto save: the edit stays, is held
// when another document is shown and is asked about at close. Turning it on
// starts the wait for an edit not yet saved. A new interval counts from the
// last change, so a save that is overdue under it runs at once.
function followAutoSaveSettings(): void {
  const delay = autoSaveDelay();
  if (delay === null) cancelAutoSave();
  else if (autoSaveTimer !== null) startAutoSave(Math.max(0, lastChangeAt + delay - Date.now()));
  else if (shownEditUnsaved()) startAutoSave(delay);
}

// Writes the held edit of a document that is no longer shown, unless it was
// shown again or dropped meanwhile: then there is nothing of it to write.
async function saveHeldEdit(path: string): Promise<void> {
  const text = heldEdits.get(path);
  if (text !== undefined) await saveNamed(path, text, 'auto');
}

// Called before another document replaces the current text, and when the
// host goes away: the outgoing document's last edit is kept instead of being
// dropped with the cancelled timer. An untitled text is held in memory; a
// named one that is not on disk is held among the held edits and, with auto
// save on, written (or tried again after a failure). By then the store may
// already name another active document, so the target is the loaded one.
export function flushPendingSave(): Promise<void> {
  flushEditorChanges();
  const waited = autoSaveTimer !== null;
  cancelAutoSave();
  const target = currentDocument();
  if (target === null) return Promise.resolve();
  const { path } = target;
  if (target.untitled) {
    if (waited) holdUntitled(path, documentText);
    else savedTexts.set(path, documentText);
    return Promise.resolve();
  }
  if (savedTexts.get(path) === documentText) {
    heldEdits.delete(path);
    return Promise.resolve();
  }
  heldEdits.set(path, documentText);
  if (!useAppStore.getState().autoSave) return Promise.resolve();
  return inTurn(() => saveHeldEdit(path));
}

// Before a rename or a deletion on disk: the editor's last edit is taken, a
// waiting auto save of the shown document runs now, while its file is still
// where the save expects it, and every save started before has ended. The
// shown document stays shown.
export async function settleSaves(): Promise<void> {
  flushEditorChanges();
  const waited = autoSaveTimer !== null;
  cancelAutoSave();
  const target = currentDocument();
  const text = documentText;
  if (waited && target?.untitled) holdUntitled(target.path, text);
  else if (waited && target !== null) await inTurn(() => saveNamed(target.path, text, 'auto'));
  await inTurn(() => Promise.resolve());
}

// A document shown again from its kept editor without reading its file: the
// file is read now, in turn with the saves, and compared with the text last
// read or written. When another program changed, removed or replaced it and
// the shown text has no edit of its own, the document is read again, as when
// it is opened: the new text, or why the file cannot be read, is shown. With
// an edit, the edit stays and the next save asks about the change.
export function recheckShownDocument(path: string): Promise<void> {
  return inTurn(async () => {
    const recorded = savedTexts.get(path);
    if (recorded === undefined) return;
    const state = await diskStateOf(path, recorded);
    if (state.kind === 'unchanged') return;
    flushEditorChanges();
    const shown = currentDocument();
    if (shown?.path !== path || shown.untitled || heldEdits.has(path)) return;
    if (documentText !== recorded || savedTexts.get(path) !== recorded) return;
    if (state.kind === 'changed') takeDiskText(path, textFromDisk(path, state.text), state.encoding);
    else readShownAgain(path);
  });
}

// The held edit of `path`, taken out of the held edits: once shown, the
// editor holds it.
export function takeHeldEdit(path: string): string | undefined {
  const text = heldEdits.get(path);
  heldEdits.delete(path);
  return text;
}

// Every change restarts the timer, so the auto save runs the chosen interval
// after the last change. `markClean` records a freshly loaded text under the
// path of the host's latest render.
export function useAutoSave(activePath: string | null): { scheduleSave(): void; markClean(text: string): void } {
  const activePathRef = useRef(activePath);
  activePathRef.current = activePath;
  return useMemo(
    () => ({
      scheduleSave: restartAutoSave,
      markClean: (text: string) => {
        if (activePathRef.current !== null) savedTexts.set(activePathRef.current, text);
      },
    }),
    [],
  );
}

// A document whose text is not on disk, as closing the window finds it.
export interface UnsavedDocument {
  path: string;
  untitled: boolean;
}

// Before the window closes: the editor's last edit is taken and, with auto
// save on, the shown named document is saved (or tried again) as when another
// document is shown; an untitled text is held. Resolves once every save
// started before has ended.
export async function saveBeforeClose(): Promise<void> {
  flushEditorChanges();
  cancelAutoSave();
  const target = currentDocument();
  const text = documentText;
  if (target?.untitled) savedTexts.set(target.path, text);
  else if (target !== null && useAppStore.getState().autoSave && savedTexts.get(target.path) !== text) {
    await inTurn(() => saveNamed(target.path, text, 'auto'));
  }
  await inTurn(() => Promise.resolve());
}

// The documents that closing the window would lose, in tab order: named ones
// with held edits, the shown one when its text differs from its file, and
// untitled ones holding text.
export function unsavedDocuments(): UnsavedDocument[] {
  const { openFiles, unsavedFiles } = useAppStore.getState();
  const shown = currentDocument();
  const found = new Map<string, boolean>();
  for (const name of Object.keys(unsavedFiles)) {
    if ((shown?.path === name ? documentText : savedTexts.get(name)) ?? '') found.set(name, true);
  }
  for (const path of heldEdits.keys()) found.set(path, false);
  if (shown !== null && !shown.untitled && documentText !== savedTexts.get(shown.path)) found.set(shown.path, false);
  const place = (path: string) => {
    const index = openFiles.indexOf(path);
    return index === -1 ? openFiles.length : index;
  };
  return [...found]
    .map(([path, untitled]) => ({ path, untitled }))
    .sort((first, second) => place(first.path) - place(second.path));
}

// Saves one document for a close question's "save": a named one over its
// file (asking about a change on disk), an untitled one through the Save-As
// dialog. Answers the path its text is safe under now (written, or replaced
// by the file's text at the user's choice), or null when it is not.
export function saveForClose({ path, untitled }: UnsavedDocument): Promise<string | null> {
  return inTurn(async () => {
    const shown = currentDocument()?.path === path;
    const text = shown ? documentText : (untitled ? savedTexts : heldEdits).get(path);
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

// Before the tab of `path` closes: the editor's last edit is taken and, with
// auto save on, the document is written (or its held edit tried again) as
// when it is left, but nothing new is held, since the tab may stay. Answers
// the document when closing its tab would still lose text, else null.
export async function unsavedOnTabClose(path: string): Promise<UnsavedDocument | null> {
  flushEditorChanges();
  const shown = currentDocument();
  if (useAppStore.getState().autoSave) {
    if (shown?.path === path && !shown.untitled && savedTexts.get(path) !== documentText) {
      cancelAutoSave();
      const text = documentText;
      await inTurn(() => saveNamed(path, text, 'auto'));
    } else if (heldEdits.has(path)) {
      await inTurn(() => saveHeldEdit(path));
    }
  }
  await inTurn(() => Promise.resolve());
  return unsavedDocuments().find((document) => document.path === path) ?? null;
}

// The user closes the tab of `path` without saving: its held edit goes, and
// the shown text no longer belongs to it, so nothing holds or writes it as
// the tab goes. An untitled text goes with its name.
export function discardDocument(path: string): void {
  heldEdits.delete(path);
  if (loadedDocument?.path === path) {
    cancelAutoSave();
    loadedDocument = null;
  }
}

// A change of a text that runs elsewhere (a replace in files changes the
// editor's text with the same matcher as the files).
export type TextChange = (text: string) => Promise<string>;

// What the user's text of `path` becomes when the file is rewritten from
// `before` to `after` by `change`. Without edits of its own the shown text
// becomes the file's new text; an edit not on disk yet takes the same change
// and stays unsaved, so it is neither lost nor written by the rewrite. The
// text recorded as saved follows the file only while it still matched it:
// otherwise another program changed the file too, and the next save asks.
async function followRewrite(path: string, before: string, after: string, change: TextChange): Promise<void> {
  const recorded = savedTexts.get(path);
  const fileWasKnown = recorded !== undefined && recorded === editorText(before);
  if (fileWasKnown) savedTexts.set(path, textFromDisk(path, after));
  const held = heldEdits.get(path);
  if (held !== undefined) heldEdits.set(path, await change(held));
  // The change is worked out while the user may go on typing: it is made
  // again until the text it started from is still the shown one.
  for (;;) {
    const shown = currentDocument();
    if (shown === null || shown.untitled || shown.path !== path) return;
    flushEditorChanges();
    const text = documentText;
    const replaced = fileWasKnown && text === recorded ? editorText(after) : await change(text);
    flushEditorChanges();
    if (documentText !== text || currentDocument()?.path !== path) continue;
    if (replaced !== text) window.dispatchEvent(new CustomEvent('document:replace', { detail: { path, text: replaced } }));
    return;
  }
}

async function readTextOrNull(path: string): Promise<string | null> {
  try {
    return await invoke<string>('read_file', { path });
  } catch {
    return null;
  }
}

// Rewrites files through `rewrite` (a replace in files), in turn with the
// saves, so no save reads or writes a document's file meanwhile. Every named
// document open in a tab (or holding an edit) whose file the rewrite changed
// follows it
// (followRewrite), `change` making the same change to its text.
export function rewriteFiles<T>(rewrite: () => Promise<T>, change: TextChange): Promise<T> {
  return inTurn(async () => {
    const open = useAppStore.getState().openFiles.filter((path) => !isUntitled(path));
    const paths = [...new Set([...open, ...heldEdits.keys()])];
    const before = await Promise.all(paths.map(readTextOrNull));
    const outcome = await rewrite();
    for (const [index, path] of paths.entries()) {
      const old = before[index];
      const after = old === null ? null : await readTextOrNull(path);
      if (old !== null && after !== null && after !== old) await followRewrite(path, old, after, change);
    }
    return outcome;
  });
}
