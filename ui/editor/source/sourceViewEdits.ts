import type { EditorView } from '@codemirror/view';
import { getSourceView } from '../document/documentState';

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
