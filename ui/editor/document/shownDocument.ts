import type { EditorView } from '@codemirror/view';
import { isAtOrUnder, movedPath } from '../../lib/pathTree';
import { useAppStore } from '../../store/useAppStore';
import { cancelAutoSave } from './autoSaveTimer';
import { heldEdits, pathRecords, recoveredEdits, saveMessages, savedTexts } from './pathRecords';
import { setSaveStatus } from './saveStatus';
import { inTurn } from './saveQueue';
import { textsChanged } from './textsChanged';

// The shown document outside any component: its text, the editor showing it
// and the document a save may write it to. One for the whole page.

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
export interface SaveTarget {
  path: string;
  untitled: boolean;
}

// The loaded document, with the encoding its text was last read or written in.
interface LoadedDocument extends SaveTarget {
  encoding: string;
}

// Every document is written as UTF-8, whatever it was read in.
export const writtenEncoding = 'UTF-8';

let documentText = '';
let sourceView: EditorView | null = null;
let editorBinding: EditorBinding | null = null;
let loadedDocument: LoadedDocument | null = null;

export function getDocumentText(): string {
  return documentText;
}

export function setDocumentText(text: string): void {
  documentText = text;
  textsChanged();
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
  if (outgoing !== path) showSaveMessageOf(path);
  if (outgoing !== undefined && outgoing !== path) forgetClosedDocuments();
  textsChanged();
}

function showSaveMessageOf(path: string | null): void {
  const message = path === null ? undefined : saveMessages.get(path);
  setSaveStatus(message?.text ?? '', message?.colourClass ?? '');
}

// The save message of the document of `path`, shown while it is the loaded
// one; `loadedAs` names it while it is loaded under another name (an
// untitled document saved under a file name, until that file is read).
export function noteSaveMessage(path: string, text: string, colourClass: string, loadedAs = path): void {
  saveMessages.set(path, { text, colourClass });
  if (loadedDocument?.path === loadedAs) setSaveStatus(text, colourClass);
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

// The loaded document's file now holds its text in UTF-8.
export function noteWritten(path: string): void {
  if (loadedDocument?.path === path) loadedDocument = { ...loadedDocument, encoding: writtenEncoding };
}

// The loaded document, unless it was closed or saved under a file name since
// it was loaded: then the current text no longer belongs to that name.
export function currentDocument(): SaveTarget | null {
  if (loadedDocument === null || isUntitled(loadedDocument.path) !== loadedDocument.untitled) return null;
  return loadedDocument;
}

// The loaded document while it is also the active one.
export function activeDocument(): SaveTarget | null {
  const target = currentDocument();
  return target !== null && target.path === useAppStore.getState().activeFile ? target : null;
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

// Whether the shown document's text differs from what is on disk (named) or
// held (untitled).
export function shownEditUnsaved(): boolean {
  const target = currentDocument();
  if (target === null) return false;
  return documentText !== (savedTexts.get(target.path) ?? (target.untitled ? '' : undefined));
}

// A named document's records serve its tab: once the tab is closed they would
// only keep its whole text alive for the rest of the session. They go once
// the saves started before have ended (a queued write still needs its line
// ending), unless the path is open again by then, still the loaded document
// (its outgoing save compares against them) or holds an edit not on disk.
export function forgetClosedDocuments(): void {
  void inTurn(async () => {
    const open = new Set(useAppStore.getState().openFiles);
    const closed = (path: string) =>
      !open.has(path) && path !== loadedDocument?.path && !heldEdits.has(path) && !isUntitled(path);
    for (const records of pathRecords) {
      for (const path of [...records.keys()]) if (closed(path)) records.delete(path);
    }
  });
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
  if (loadedDocument !== null && !loadedDocument.untitled && reached(loadedDocument.path)) unloadDocument();
}

// The user closes the tab of `path` without saving: its held edit goes, and
// the shown text no longer belongs to it, so nothing holds or writes it as
// the tab goes. An untitled text goes with its name.
export function discardDocument(path: string): void {
  heldEdits.delete(path);
  recoveredEdits.delete(path);
  if (loadedDocument?.path === path) unloadDocument();
}

function unloadDocument(): void {
  cancelAutoSave();
  loadedDocument = null;
}
