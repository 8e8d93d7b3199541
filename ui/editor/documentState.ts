import type { EditorView } from '@codemirror/view';
import { useMemo, useRef } from 'react';
import { invoke } from '../lib/invoke';
import { isAtOrUnder, movedPath } from '../lib/pathTree';
import { useAppStore } from '../store/useAppStore';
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

const autoSaveDelay = 10_000;
const markdownFilter = { name: 'Markdown', extensions: ['md'] };
// Every document is written as UTF-8, whatever it was read in.
const writtenEncoding = 'UTF-8';

let documentText = '';
let sourceView: EditorView | null = null;
let editorBinding: EditorBinding | null = null;
let autoSaveTimer: ReturnType<typeof setTimeout> | null = null;
let loadedDocument: LoadedDocument | null = null;

// Path → the text last read from or written to disk (with "\n" line
// endings, as the editors hold it); for an untitled name, the only place its
// text lives.
export const savedTexts = new Map<string, string>();

// Path → the line ending a named document was read with, where it is not
// "\n"; its writes put it back.
const lineEndings = new Map<string, LineEnding>();

// Each record above keyed by a file's path. A rename or a deletion on disk
// carries them along or drops them.
const pathRecords: Map<string, unknown>[] = [savedTexts, lineEndings];

// An untitled text belongs to the open document of that name only. Once the
// name is closed or saved under a file name, a new untitled document that
// receives the same name must start empty.
useAppStore.subscribe((state, previous) => {
  if (state.unsavedFiles === previous.unsavedFiles) return;
  for (const name of Object.keys(previous.unsavedFiles)) {
    if (!Object.hasOwn(state.unsavedFiles, name)) savedTexts.delete(name);
  }
});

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
  loadedDocument = path === null ? null : { path, untitled: isUntitled(path), encoding };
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

async function writeDocument(path: string, text: string): Promise<void> {
  await invoke('write_file', { path, content: textForDisk(path, text) });
  savedTexts.set(path, text);
  // The next load must decode the UTF-8 now on disk, not the encoding the
  // file was read in.
  useAppStore.getState().setFileEncoding(path, writtenEncoding);
  if (loadedDocument?.path === path) loadedDocument = { ...loadedDocument, encoding: writtenEncoding };
}

// A failed write changes nothing, so the next step tries again.
async function autoSaveStep({ path, untitled }: SaveTarget, text: string): Promise<void> {
  if (untitled) {
    savedTexts.set(path, text);
    showSaved('已缓存');
    return;
  }
  if (savedTexts.get(path) === text) return;
  try {
    await writeDocument(path, text);
    showSaved('已自动保存');
  } catch (error) {
    console.error('Auto-save failed:', error);
  }
}

export async function autoSaveActiveDocument(): Promise<void> {
  flushEditorChanges();
  const target = activeDocument();
  if (target !== null) await autoSaveStep(target, documentText);
}

// "未保存文档2.md" suggests itself; ".md" alone suggests "未命名.md".
function suggestedFileName(untitledName: string): string {
  const stem = untitledName.endsWith('.md') ? untitledName.slice(0, -'.md'.length) : untitledName;
  return `${stem || '未命名'}.md`;
}

// Cancelling the dialog leaves the document untitled and shows nothing.
async function saveUntitledAs(name: string, text: string): Promise<void> {
  const chosen = await invoke<string | null>('plugin:dialog|save', {
    options: { defaultPath: suggestedFileName(name), filters: [markdownFilter] },
  });
  if (!chosen) return;
  // A new file, even where one was read before: the untitled text's own
  // "\n" line endings go to disk.
  lineEndings.delete(chosen);
  await writeDocument(chosen, text);
  useAppStore.getState().renameFile(name, chosen);
  showSaved('已保存');
}

// A manual save writes even an unchanged document.
async function saveNamed(path: string, text: string): Promise<void> {
  await writeDocument(path, text);
  showSaved('已手动保存');
}

export async function saveActiveDocument(): Promise<void> {
  flushEditorChanges();
  const target = activeDocument();
  if (target === null) return;
  const text = documentText;
  try {
    if (target.untitled) await saveUntitledAs(target.path, text);
    else await saveNamed(target.path, text);
  } catch (error) {
    console.error('Save failed:', error);
    setSaveStatus('保存失败', failedClass);
  }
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

function restartAutoSave(): void {
  cancelAutoSave();
  autoSaveTimer = setTimeout(() => {
    autoSaveTimer = null;
    void autoSaveActiveDocument();
  }, autoSaveDelay);
}

// Runs a pending auto save at once, for the loaded document, instead of
// dropping it: the host calls this before another document replaces the
// current text, and the window before it closes. By then the store may
// already name another active document, so the target is the loaded one.
export async function flushPendingSave(): Promise<void> {
  flushEditorChanges();
  if (autoSaveTimer === null) return;
  cancelAutoSave();
  const target = currentDocument();
  if (target !== null) await autoSaveStep(target, documentText);
}

// Every reported change restarts the timer, so the auto save runs ten
// seconds after the last change. `markClean` records a freshly loaded text
// under the path of the host's latest render.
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
