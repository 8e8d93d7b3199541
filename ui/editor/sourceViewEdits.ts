import { isolateHistory } from '@codemirror/commands';
import type { EditorView } from '@codemirror/view';
import { getSourceView } from './document/documentState';

// The registered source view, when its editor is the one shown in `area`.
export function shownSourceView(area: HTMLElement | null): EditorView | null {
  const view = getSourceView();
  return view && area?.contains(view.dom) ? view : null;
}

// Inserts at the caret without replacing the selection, and leaves the caret
// after the text. The editor reports the change as an edit.
export function insertAtCaret(view: EditorView, text: string): void {
  const head = view.state.selection.main.head;
  view.dispatch({ changes: { from: head, insert: text }, selection: { anchor: head + text.length } });
}

// One change in a history step of its own, so one undo step brings the
// previous text back and the typing before it stays a step of its own.
export function replaceDocument(view: EditorView, text: string): void {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, annotations: isolateHistory.of('full') });
}
