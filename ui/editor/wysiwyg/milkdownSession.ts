import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import {
  clearEditorBinding,
  dropSelectionIn,
  type EditorBinding,
  focusShownEditor,
  setEditorBinding,
  textsChanged,
} from '../document/documentState';
import { redoIn, undoIn } from './milkdownHistory';
import type { WriteMarkdown } from './sourceKeepingWriter';

export const serializeDelay = 200;
export const reportDelay = 300;
export const scrollRestoreDelay = 80;

// What one mounted WYSIWYG editor keeps: it reports the document's Markdown
// to its owner a while after the last edit, or at once when asked, restores
// the scroll ratio after mounting, and is the shown editor's binding for
// flushing, undo and redo while it lives.
//
// Documents are compared by identity: every transaction that changes the
// document makes a new one, while a caret move keeps it, so "the document on
// screen is the one reported" means no edit is waiting.
export class MilkdownSession {
  wrapper: HTMLElement | null = null;
  #report: (markdown: string) => void;
  #view: EditorView | null = null;
  #write: WriteMarkdown | null = null;
  #binding: EditorBinding | null = null;
  #reportedDoc: ProseNode | null = null;
  #reportedMarkdown: string;
  #pending: { doc: ProseNode; markdown: string } | null = null;
  #serializeTimer: ReturnType<typeof setTimeout> | undefined;
  #reportTimer: ReturnType<typeof setTimeout> | undefined;
  #scrollTimer: ReturnType<typeof setTimeout> | undefined;
  #closed = false;
  #active = true;
  // Texts the editor takes as steps of its history once it is mounted and
  // shown.
  #steps: string[] = [];

  // `loadedMarkdown` is the text the editor shows once created (and once it
  // has taken its steps): a document written back as that text is no news.
  constructor(report: (markdown: string) => void, loadedMarkdown: string) {
    this.#report = report;
    this.#reportedMarkdown = loadedMarkdown;
  }

  get mounted(): boolean {
    return this.#view !== null;
  }

  // The document shown at this moment is the loaded one: nothing to report.
  mount(
    view: EditorView,
    write: WriteMarkdown,
    root: HTMLElement,
    scrollPosRef: { current: number },
    edits: Pick<EditorBinding, 'insertMarkdown' | 'replaceMarkdown'>,
  ): void {
    if (this.#closed) return;
    this.#view = view;
    this.#write = write;
    this.#reportedDoc = view.state.doc;
    this.wrapper = root.closest<HTMLElement>('[data-scroll-wrapper]');
    this.#binding = {
      flushChanges: () => this.flushChanges(),
      undo: () => undoIn(view),
      redo: () => redoIn(view),
      ...edits,
    };
    if (this.#active) this.#shown(view);
    else view.dom.setAttribute('tabindex', '-1');
    if (scrollPosRef.current >= 0 && this.wrapper) {
      const wrapper = this.wrapper;
      this.#scrollTimer = setTimeout(() => restoreScroll(wrapper, scrollPosRef.current), scrollRestoreDelay);
    }
  }

  // Every transaction that changed the document: its Markdown is made once
  // the edits pause for `serializeDelay`, and reported `reportDelay` later.
  // The Markdown is made a step at a time, each step in a task of its own,
  // so that the page keeps drawing while a long document is written; an edit
  // meanwhile drops the unfinished write along with the timer.
  docChanged(doc: ProseNode): void {
    if (!this.mounted || this.#closed || !this.#active) return;
    // The journal of unsaved texts asks for the edit sooner than it would be
    // reported.
    textsChanged();
    clearTimeout(this.#serializeTimer);
    this.#serializeTimer = setTimeout(() => this.#serializeChanged(doc), serializeDelay);
  }

  #serializeChanged(doc: ProseNode): void {
    if (!this.#write || doc === this.#reportedDoc) return;
    const steps = this.#write.steps(doc);
    const step = () => {
      const next = steps.next();
      if (!next.done) {
        this.#serializeTimer = setTimeout(step, 0);
        return;
      }
      this.#pending = { doc, markdown: next.value };
      clearTimeout(this.#reportTimer);
      this.#reportTimer = setTimeout(() => this.#reportPending(), reportDelay);
    };
    step();
  }

  // Reports at once an edit that has not been reported yet.
  flushChanges(): void {
    const view = this.#view;
    if (!view || !this.#write || this.#closed) return;
    clearTimeout(this.#serializeTimer);
    clearTimeout(this.#reportTimer);
    const doc = view.state.doc;
    if (doc === this.#reportedDoc) return;
    const markdown = this.#pending?.doc === doc ? this.#pending.markdown : this.#write(doc);
    this.#send(doc, markdown);
  }

  // A kept editor that is hidden is inert: it reports what it had not
  // reported yet, then holds no binding and runs no timer, and it gives up
  // the focus and the page's selection and leaves the focus order, so no key
  // reaches it unseen. Shown again, it is the shown editor's binding once
  // more and may take the focus, which puts the page's caret back at the
  // selection it kept.
  setActive(active: boolean): void {
    if (this.#closed || active === this.#active) return;
    const view = this.#view;
    if (!active) {
      this.flushChanges();
      if (this.#binding) clearEditorBinding(this.#binding);
      this.#active = false;
      view?.dom.setAttribute('tabindex', '-1');
      if (view?.hasFocus()) view.dom.blur();
      if (view) dropSelectionIn(view.dom);
      return;
    }
    this.#active = true;
    view?.dom.removeAttribute('tabindex');
    if (view) this.#shown(view);
  }

  // The editor is the one shown: its binding is the document's, it takes the
  // steps waiting, and it takes the focus unless a dialog or the user's place
  // elsewhere keeps it.
  #shown(view: EditorView): void {
    if (this.#binding) setEditorBinding(this.#binding);
    const replace = this.#binding?.replaceMarkdown;
    if (replace) for (const markdown of this.#steps.splice(0)) replace(markdown);
    focusShownEditor(() => view.focus());
  }

  // The blocks left alone from now on are written as `write` has them.
  writeAs(write: WriteMarkdown): void {
    if (!this.#closed) this.#write = write;
  }

  // Texts set from outside before the editor showed, each to be one step of
  // its history, taken once it is mounted and shown.
  takeSteps(markdowns: readonly string[]): void {
    this.#steps.push(...markdowns);
  }

  // The editor goes away: an edit typed just before is reported rather than
  // dropped with the timer.
  close(): void {
    if (this.#closed) return;
    this.flushChanges();
    clearTimeout(this.#serializeTimer);
    clearTimeout(this.#reportTimer);
    clearTimeout(this.#scrollTimer);
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#closed = true;
  }

  // A flush may have reported the pending document, or a newer one, meanwhile;
  // neither leaves news.
  #reportPending(): void {
    const pending = this.#pending;
    if (!pending || !this.#view) return;
    if (pending.doc === this.#reportedDoc || this.#view.state.doc === this.#reportedDoc) return;
    this.#send(pending.doc, pending.markdown);
  }

  // The editor's own plugins change documents too, after an edit, without
  // always changing their Markdown; the owner hears of such a document only
  // when its text differs.
  #send(doc: ProseNode, markdown: string): void {
    this.#reportedDoc = doc;
    this.#pending = null;
    if (markdown === this.#reportedMarkdown) return;
    this.#reportedMarkdown = markdown;
    this.#report(markdown);
  }
}

export function restoreScroll(wrapper: HTMLElement, ratio: number): void {
  const range = wrapper.scrollHeight - wrapper.clientHeight;
  if (range > 0) wrapper.scrollTop = ratio * range;
}
