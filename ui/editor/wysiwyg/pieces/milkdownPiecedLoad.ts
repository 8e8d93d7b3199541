import { remarkCtx, schemaCtx } from '@milkdown/kit/core';
import type { Ctx } from '@milkdown/kit/ctx';
import { Fragment, type Node as ProseNode } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey, type Transaction } from '@milkdown/kit/prose/state';
import type { Mappable } from '@milkdown/kit/prose/transform';
import type { EditorView } from '@milkdown/kit/prose/view';
import { $prose } from '@milkdown/kit/utils';
import { clearEditorBinding, setEditorBinding, type EditorBinding } from '../../document/documentState';
import { longLoadStarted } from '../../../lib/memoryRelease';
import type { EditorReading } from '../milkdownReading';
import { type KeyPress, keyPressesOfInput, keyPressOf, typesText } from './keyPresses';
import { pieceLengths, PiecedReading, type ReadRest } from './piecedReading';
import { transformedDocument, type TreeNode } from './pieceParsing';
import { pieceParser } from './pieceWorkers';
import { replacementMap } from './replacementMap';
import type { SyntaxBlock } from '../sourceKeepingWriter';
import { type WaitingEdit, WaitingEdits } from './waitingEdits';

// Loads a long text into the WYSIWYG editor in two steps: the editor opens
// with the first screen of text, and the rest follows in one transaction,
// outside the history, once every piece of it is read (each transaction that
// grows the document has the web view lay the whole of it out again). Until
// then the editor shows that it is loading and reports nothing, and its
// document changes only by the load.
//
// What the user asks of it meanwhile is kept and made once the rest is in
// (see WaitingEdits): keys that change the text, a paste, a cut, Markdown put
// in from outside. Anything that needs the text before that (a save, a
// switch to another document or mode, closing) first finishes the load at
// once, in one pass here, and makes the kept edits.
//
// The editable element stays editable meanwhile: turning it on at the end
// would have the web view lay the whole document out again.

const loadingKey = new PluginKey('pieced-load');

// What the editor does once the whole document is in: `mounted` with its
// top-level syntax nodes, then `insertMarkdown` for Markdown kept meanwhile,
// and `edited` once the kept edits are made; `asked` when their text is
// wanted at once (a flush finished the load).
export interface LoadEnd {
  mounted(blocks: SyntaxBlock[]): void;
  insertMarkdown(markdown: string): void;
  edited(asked: boolean): void;
}

export class MilkdownPiecedLoad {
  readonly #text: string;
  readonly #reading: PiecedReading;
  readonly #onLoading: (loading: boolean) => void;
  readonly #loadEnded = longLoadStarted();
  readonly #edits = new WaitingEdits();
  #loading = true;
  #cancelled = false;
  // The whole text's top-level syntax nodes, once it was read in one pass.
  #onePassBlocks: SyntaxBlock[] | null = null;
  // Those of the nodes shown while loading, one each.
  #shownBlocks: SyntaxBlock[] = [];
  #binding: EditorBinding | null = null;
  #finishing: { view: EditorView; ctx: Ctx; end: LoadEnd } | null = null;
  // The key being pressed: kept when it turns out to change the document.
  #pressed: KeyPress | null = null;

  // Starts reading `text` in pieces, or answers null when it does not come
  // apart; `onLoading` hears when the loading starts and ends.
  static start(text: string, onLoading: (loading: boolean) => void): MilkdownPiecedLoad | null {
    const { parser, count } = pieceParser();
    const reading = PiecedReading.start(text, parser, pieceLengths(text.length, count));
    if (!reading) {
      parser.close();
      return null;
    }
    return new MilkdownPiecedLoad(text, reading, onLoading);
  }

  private constructor(text: string, reading: PiecedReading, onLoading: (loading: boolean) => void) {
    this.#text = text;
    this.#reading = reading;
    this.#onLoading = onLoading;
    onLoading(true);
  }

  // The document the editor opens with: the first piece, or, when that
  // cannot stand for the text's start, the whole text read in one pass.
  firstDocument(ctx: Ctx): ProseNode {
    const first = this.#reading.first(editorReading(ctx));
    if (!first) {
      this.#reading.cancel();
      this.#stopLoading();
      return this.#readInOnePass(ctx);
    }
    this.#shownBlocks = first.blocks;
    return ctx.get(schemaCtx).topNodeType.createAndFill(null, first.nodes)!;
  }

  #readInOnePass(ctx: Ctx): ProseNode {
    const { doc, blocks } = readWhole(this.#text, editorReading(ctx));
    this.#onePassBlocks = blocks;
    return doc;
  }

  readonly plugin = $prose(
    () =>
      new Plugin({
        key: loadingKey,
        filterTransaction: (tr, state) => {
          this.#edits.follow(tr);
          if (!this.#loading || !tr.docChanged || tr.getMeta(loadingKey) === true) return true;
          // A key binding's edit: the key is kept instead.
          if (this.#pressed) this.#keep({ kind: 'key', press: this.#pressed }, state.selection);
          return false;
        },
        props: {
          handleDOMEvents: {
            keydown: (view, event) => this.#keyDown(view, event),
            // What the web view would change by itself for the key pressed
            // (a word deleted with Ctrl+Backspace), or for a key pressed
            // while the focus was elsewhere and the caret here; anything else
            // it would change is refused.
            beforeinput: (view, event) => {
              if (!this.#loading) return false;
              const { inputType, data } = event as InputEvent;
              const presses = this.#pressed ? [this.#pressed] : keyPressesOfInput(inputType, data);
              for (const press of presses) this.#keep({ kind: 'key', press }, view.state.selection);
              event.preventDefault();
              return true;
            },
            paste: (view, event) => {
              if (!this.#loading) return false;
              const data = event.clipboardData;
              const text = data?.getData('text/plain') ?? '';
              const html = data?.getData('text/html') ?? '';
              event.preventDefault();
              if (text || html) this.#keep({ kind: 'paste', text, html, plain: this.#pressed?.shiftKey === true }, view.state.selection);
              return true;
            },
            // The editor puts the selection on the clipboard as usual; its
            // deletion is made later.
            cut: (view) => {
              if (this.#loading && !view.state.selection.empty) this.#keep({ kind: 'cut' }, view.state.selection);
              return false;
            },
            drop: (_view, event) => this.#refuse(event),
            // A composition cannot be kept; leaving the editor ends it.
            compositionstart: (view) => {
              if (this.#loading) (view.dom as HTMLElement).blur();
              return this.#loading;
            },
          },
        },
      }),
  );

  // Keys that type text are kept here; any other key acts, and is kept only
  // if it turns out to change the document (a key binding's edit, or what
  // the web view does by itself), within this key's own handling.
  #keyDown(view: EditorView, event: KeyboardEvent): boolean {
    if (!this.#loading || event.isComposing) return false;
    const press = keyPressOf(event);
    if (typesText(press)) {
      event.preventDefault();
      this.#keep({ kind: 'key', press }, view.state.selection);
      return true;
    }
    this.#pressed = press;
    setTimeout(() => {
      if (this.#pressed === press) this.#pressed = null;
    }, 0);
    return false;
  }

  #keep(edit: WaitingEdit, selection: EditorView['state']['selection']): void {
    this.#pressed = null;
    this.#edits.keep(edit, selection);
  }

  #refuse(event: Event): boolean {
    if (!this.#loading) return false;
    event.preventDefault();
    return true;
  }

  // Reads the rest of the text and puts it in `view`, then ends the load:
  // see LoadEnd. The rest goes in as one transaction; when the pieces do not
  // fit, the text read in one pass replaces the first piece.
  async finish(view: EditorView, ctx: Ctx, end: LoadEnd): Promise<void> {
    if (this.#cancelled) return;
    if (!this.#loading) {
      end.mounted(this.#onePassBlocks ?? []);
      return;
    }
    this.#finishing = { view, ctx, end };
    this.#binding = {
      flushChanges: () => {
        if (this.#edits.count > 0) this.#finishNow();
      },
      undo: () => {},
      redo: () => {},
      insertMarkdown: (markdown) => this.#keep({ kind: 'markdown', markdown }, view.state.selection),
    };
    setEditorBinding(this.#binding);
    const rest = await this.#reading.rest(ctx.get(schemaCtx));
    if (this.#cancelled || !this.#loading || view.isDestroyed) return;
    this.#complete(rest);
  }

  // The kept edits are wanted now: the text is read here in one pass.
  #finishNow(): void {
    if (!this.#finishing || !this.#loading || this.#cancelled || this.#finishing.view.isDestroyed) return;
    this.#reading.cancel();
    this.#complete(null, true);
  }

  #complete(rest: ReadRest | null, asked = false): void {
    const { view, ctx, end } = this.#finishing!;
    const edits = this.#edits.count;
    let blocks: SyntaxBlock[];
    if (rest && !rest.replacesFirst) {
      this.#append(view, rest.nodes);
      blocks = rest.blocks;
    } else {
      const whole = rest ? { doc: ctx.get(schemaCtx).topNodeType.create(null, rest.nodes), blocks: rest.blocks } : readWhole(this.#text, editorReading(ctx));
      this.#replace(view, whole.doc, whole.blocks);
      blocks = whole.blocks;
    }
    this.#end();
    end.mounted(blocks);
    this.#edits.replay(view, end.insertMarkdown);
    if (edits > 0) end.edited(asked);
  }

  #append(view: EditorView, nodes: ProseNode[]): void {
    const tr = view.state.tr.insert(view.state.doc.content.size, Fragment.from(nodes));
    this.#dispatchLoading(view, tr, tr.mapping);
  }

  // The kept edits' places, and the caret, stay in the blocks they were in.
  #replace(view: EditorView, doc: ProseNode, blocks: SyntaxBlock[]): void {
    const shown = view.state.doc;
    const mapping = replacementMap(shown, this.#shownBlocks, doc, blocks);
    const tr = view.state.tr.replaceWith(0, shown.content.size, doc.content);
    tr.setSelection(view.state.selection.map(tr.doc, mapping));
    this.#dispatchLoading(view, tr, mapping);
  }

  #dispatchLoading(view: EditorView, tr: Transaction, mapping: Mappable): void {
    view.dispatch(tr.setMeta('addToHistory', false).setMeta(loadingKey, true));
    this.#edits.map(view.state.doc, mapping);
  }

  #end(): void {
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#binding = null;
    this.#finishing = null;
    this.#stopLoading();
  }

  #stopLoading(): void {
    if (!this.#loading) return;
    this.#loading = false;
    this.#loadEnded();
    this.#onLoading(false);
  }

  cancel(): void {
    this.#cancelled = true;
    this.#reading.cancel();
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#binding = null;
    this.#stopLoading();
  }
}

function editorReading(ctx: Ctx): EditorReading {
  return { remark: ctx.get(remarkCtx), schema: ctx.get(schemaCtx) };
}

// The text read as the editor's parser reads it, with the syntax tree kept.
function readWhole(text: string, reading: EditorReading): { doc: ProseNode; blocks: SyntaxBlock[] } {
  return transformedDocument(reading.remark.parse(text) as unknown as TreeNode, text, reading);
}
