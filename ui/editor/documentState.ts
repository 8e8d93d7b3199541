import type { EditorView } from '@codemirror/view';
import { useMemo, useRef } from 'react';
import { invoke } from '../lib/invoke';
import { useAppStore } from '../store/useAppStore';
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

const autoSaveDelay = 10_000;
const markdownFilter = { name: 'Markdown', extensions: ['md'] };
// Every document is written as UTF-8, whatever it was read in.
const writtenEncoding = 'UTF-8';

let documentText = '';
let sourceView: EditorView | null = null;
let editorBinding: EditorBinding | null = null;
let autoSaveTimer: ReturnType<typeof setTimeout> | null = null;
let loadedDocument: SaveTarget | null = null;

// Path → the text last read from or written to disk; for an untitled name,
// the only place its text lives.
export const savedTexts = new Map<string, string>();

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
export function setDocumentPath(path: string | null): void {
  loadedDocument = path === null ? null : { path, untitled: isUntitled(path) };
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
  await invoke('write_file', { path, content: text });
  savedTexts.set(path, text);
  // The next load must decode the UTF-8 now on disk, not the encoding the
  // file was read in.
  useAppStore.getState().setFileEncoding(path, writtenEncoding);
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
