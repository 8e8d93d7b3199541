import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import type { EditorView } from '@milkdown/kit/prose/view';
import { clearEditorBinding, setEditorBinding, type EditorBinding } from './documentState';
import { redoIn, undoIn } from './milkdownHistory';

export const reportDelay = 300;
export const scrollRestoreDelay = 80;

type Serialize = (doc: ProseNode) => string;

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
  #serialize: Serialize | null = null;
  #binding: EditorBinding | null = null;
  #reportedDoc: ProseNode | null = null;
  #reportedMarkdown: string | null = null;
  #listenerDoc: ProseNode | null = null;
  #pending: { doc: ProseNode; markdown: string } | null = null;
  #reportTimer: ReturnType<typeof setTimeout> | undefined;
  #scrollTimer: ReturnType<typeof setTimeout> | undefined;
  #closed = false;

  constructor(report: (markdown: string) => void) {
    this.#report = report;
  }

  get mounted(): boolean {
    return this.#view !== null;
  }

  // The document shown at this moment is the loaded one: nothing to report.
  mount(view: EditorView, serialize: Serialize, root: HTMLElement, scrollPosRef: { current: number }): void {
    if (this.#closed) return;
    this.#view = view;
    this.#serialize = serialize;
    this.#reportedDoc = view.state.doc;
    this.wrapper = root.closest<HTMLElement>('[data-scroll-wrapper]');
    this.#binding = { flushChanges: () => this.flushChanges(), undo: () => undoIn(view), redo: () => redoIn(view) };
    setEditorBinding(this.#binding);
    if (scrollPosRef.current >= 0 && this.wrapper) {
      const wrapper = this.wrapper;
      this.#scrollTimer = setTimeout(() => restoreScroll(wrapper, scrollPosRef.current), scrollRestoreDelay);
    }
  }

  // The change listener names the document it is about to serialize just
  // before it hands over the Markdown.
  docUpdated(doc: ProseNode): void {
    this.#listenerDoc = doc;
  }

  markdownUpdated(markdown: string): void {
    if (!this.mounted || this.#closed || !this.#listenerDoc) return;
    this.#pending = { doc: this.#listenerDoc, markdown };
    clearTimeout(this.#reportTimer);
    this.#reportTimer = setTimeout(() => this.#reportPending(), reportDelay);
  }

  // Reports at once an edit that has not been reported yet.
  flushChanges(): void {
    const view = this.#view;
    if (!view || !this.#serialize || this.#closed) return;
    clearTimeout(this.#reportTimer);
    const doc = view.state.doc;
    if (doc === this.#reportedDoc) return;
    const markdown = this.#pending?.doc === doc ? this.#pending.markdown : this.#serialize(doc);
    this.#send(doc, markdown);
  }

  // The editor goes away: an edit typed just before is reported rather than
  // dropped with the timer.
  close(): void {
    if (this.#closed) return;
    this.flushChanges();
    clearTimeout(this.#reportTimer);
    clearTimeout(this.#scrollTimer);
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#closed = true;
  }

  // The listener may hand over a document already reported by a flush, or
  // an older one after the flushed document; neither is news.
  #reportPending(): void {
    const pending = this.#pending;
    if (!pending || !this.#view) return;
    if (pending.doc === this.#reportedDoc || this.#view.state.doc === this.#reportedDoc) return;
    this.#send(pending.doc, pending.markdown);
  }

  // The editor changes documents on its own too (it renames a heading after
  // an edit to it) without changing their Markdown; the owner hears of such a
  // document only when its text differs.
  #send(doc: ProseNode, markdown: string): void {
    this.#reportedDoc = doc;
    this.#pending = null;
    if (markdown === this.#reportedMarkdown) return;
    this.#reportedMarkdown = markdown;
    this.#report(markdown);
  }
}

function restoreScroll(wrapper: HTMLElement, ratio: number): void {
  const range = wrapper.scrollHeight - wrapper.clientHeight;
  if (range > 0) wrapper.scrollTop = ratio * range;
}
