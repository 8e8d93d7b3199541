import type { Selection, Transaction } from '@milkdown/kit/prose/state';
import { type Mappable, Mapping } from '@milkdown/kit/prose/transform';
import type { EditorView } from '@milkdown/kit/prose/view';
import { type KeyPress, pressKey } from './keyPresses';

// The edits asked of the WYSIWYG editor while its document is still loading,
// kept to be made once the whole document is in: the user's keys, a paste, a
// cut, Markdown put in from outside (a pasted image's link). Each is kept
// with the selection it was asked at, and made there, in order. The document
// does not change meanwhile, so nothing typed shows before it is made; a key
// that changes nothing (moving the caret, selecting, a shortcut) is not kept
// and acts at once, so the place of the next kept edit follows it.

export type WaitingEdit =
  | { kind: 'key'; press: KeyPress }
  | { kind: 'paste'; text: string; html: string; plain: boolean }
  | { kind: 'cut' }
  | { kind: 'markdown'; markdown: string };

interface Kept {
  edit: WaitingEdit;
  selection: Selection;
}

export class WaitingEdits {
  #kept: Kept[] = [];
  // While the kept edits are made: what they have changed so far.
  #made: Mapping | null = null;

  get count(): number {
    return this.#kept.length;
  }

  keep(edit: WaitingEdit, selection: Selection): void {
    this.#kept.push({ edit, selection });
  }

  // The loading changed the document under the kept selections: `doc` is the
  // document now and `mapping` where each place of the one before went.
  map(doc: Transaction['doc'], mapping: Mappable): void {
    for (const kept of this.#kept) kept.selection = kept.selection.map(doc, mapping);
  }

  // Every transaction the editor takes; while the kept edits are made, the
  // places of those still to make follow the changes.
  follow(tr: Transaction): void {
    if (this.#made && tr.docChanged) this.#made.appendMapping(tr.mapping);
  }

  // Makes the kept edits in `view`, in order. An edit asked at the selection
  // of the one before acts where that one left the caret, as the keys typed
  // one after the other would have; one asked elsewhere (the caret was put
  // there meanwhile) acts there, as moved by the edits made before. The caret
  // ends where the last edit left it, or, when the user put it elsewhere
  // since, there.
  replay(view: EditorView, insertMarkdown: (markdown: string) => void): void {
    const kept = this.#kept;
    this.#kept = [];
    if (kept.length === 0) return;
    const current = view.state.selection;
    const made = new Mapping();
    this.#made = made;
    try {
      let previous: Selection | null = null;
      for (const { edit, selection } of kept) {
        if (!previous || !previous.eq(selection)) select(view, selection.map(view.state.doc, made));
        previous = selection;
        make(view, edit, insertMarkdown);
      }
      if (previous && !previous.eq(current)) select(view, current.map(view.state.doc, made));
    } finally {
      this.#made = null;
    }
  }
}

function select(view: EditorView, selection: Selection): void {
  view.dispatch(view.state.tr.setSelection(selection));
}

function make(view: EditorView, edit: WaitingEdit, insertMarkdown: (markdown: string) => void): void {
  switch (edit.kind) {
    case 'key':
      pressKey(view, edit.press);
      return;
    case 'paste':
      if (edit.html && !edit.plain) view.pasteHTML(edit.html);
      else view.pasteText(edit.text);
      return;
    case 'cut':
      // The clipboard took the selection when it was cut.
      if (!view.state.selection.empty) view.dispatch(view.state.tr.deleteSelection().scrollIntoView());
      return;
    case 'markdown':
      insertMarkdown(edit.markdown);
  }
}
