import { modalLayerOpen } from '../../kit/modalLayer';
import { useAppStore } from '../../store/useAppStore';
import { loadedDocumentPath } from './shownDocument';

// Where the keyboard goes when an editor is shown: the keys typed next land
// at its caret, never in an editor hidden meanwhile nor nowhere at all.

// The document a command opened to be typed in; its editor takes the focus
// once shown, wherever the focus was.
let openedForTyping: string | null = null;

// A new untitled document, ready for typing (Ctrl+N, the toolbar, the palette).
export function openNewDocument(): void {
  useAppStore.getState().newFile();
  openedForTyping = useAppStore.getState().activeFile;
}

// The document `path` opened by a command (quick open, the open dialog),
// ready for typing.
export function openForTyping(path: string): void {
  useAppStore.getState().openFile(path);
  openedForTyping = path;
}

// Whether nothing the user works in holds the focus: the page itself, a
// button of the bars, or the editor of a document no longer shown. A field
// and the side panel keep it (the file browser's row that opened the
// document, to go on from there with the keyboard).
function focusIsFree(): boolean {
  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || focused === document.body) return true;
  if (focused.closest('[aria-hidden="true"]') !== null) return true;
  const field =
    focused.isContentEditable ||
    focused instanceof HTMLInputElement ||
    focused instanceof HTMLTextAreaElement ||
    focused instanceof HTMLSelectElement;
  return !field && focused.closest('aside') === null;
}

// An editor has just been shown (created, or shown again): `focus` gives it
// the focus, with its caret, unless a dialog or the user's place keeps it.
export function focusShownEditor(focus: () => void): void {
  const wanted = openedForTyping !== null && openedForTyping === loadedDocumentPath();
  openedForTyping = null;
  if (!modalLayerOpen() && (wanted || focusIsFree())) focus();
}

// A hidden editor keeps no part of the page's selection: the web view types
// at the selection whatever element has the focus, so a key pressed on a
// button would change a document that is not shown.
export function dropSelectionIn(editable: HTMLElement): void {
  const selection = document.getSelection();
  if (selection !== null && selection.rangeCount > 0 && editable.contains(selection.getRangeAt(0).startContainer)) {
    selection.removeAllRanges();
  }
}
