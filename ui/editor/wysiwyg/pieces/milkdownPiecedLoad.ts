import { remarkCtx, schemaCtx } from '@milkdown/kit/core';
import type { Ctx } from '@milkdown/kit/ctx';
import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { Plugin, PluginKey } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';
import { $prose } from '@milkdown/kit/utils';
import { clearEditorBinding, setEditorBinding, type EditorBinding } from '../../document/documentState';
import { longLoadStarted } from '../../../lib/memoryRelease';
import type { EditorReading } from '../milkdownReading';
import { pieceLengths, PiecedReading, type ReadPiece } from './piecedReading';
import { transformedDocument, type TreeNode } from './pieceParsing';
import { pieceParser } from './pieceWorkers';
import type { SyntaxBlock } from '../sourceKeepingWriter';

// Loads a long text into the WYSIWYG editor a piece at a time: the editor
// opens with the first screen of text, and the other pieces follow as they
// are read, outside the history. Until the last one is in, the editor shows
// that it is loading and refuses edits, reports nothing, and a save or a
// flush finds nothing to report and takes the loaded text; Markdown inserted
// meanwhile (a pasted image's link) waits for the end.
//
// The editable element stays editable meanwhile: turning it on at the end
// would have the web view lay the whole document out again, which takes
// about as long as the loading itself. Edits are refused at their events
// instead, and any other change of the document is dropped.

const loadingKey = new PluginKey('pieced-load');

export class MilkdownPiecedLoad {
  readonly #text: string;
  readonly #reading: PiecedReading;
  readonly #onLoading: (loading: boolean) => void;
  readonly #loadEnded = longLoadStarted();
  #loading = true;
  #cancelled = false;
  // The whole text's top-level syntax nodes, once it was read in one pass.
  #onePassBlocks: SyntaxBlock[] | null = null;
  #shown = 0;
  #binding: EditorBinding | null = null;
  #waitingInserts: string[] = [];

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
    this.#shown = first.nodes.length;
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
        filterTransaction: (tr) => !this.#loading || !tr.docChanged || tr.getMeta(loadingKey) === true,
        props: {
          handleKeyDown: (_view, event) => this.#loading && editsText(event),
          handleDOMEvents: {
            beforeinput: (_view, event) => this.#refuse(event),
            paste: (_view, event) => this.#refuse(event),
            drop: (_view, event) => this.#refuse(event),
            cut: (_view, event) => this.#refuse(event),
            // A composition cannot be refused; leaving the editor ends it.
            compositionstart: (view) => {
              if (this.#loading) (view.dom as HTMLElement).blur();
              return this.#loading;
            },
          },
        },
      }),
  );

  #refuse(event: Event): boolean {
    if (!this.#loading) return false;
    event.preventDefault();
    return true;
  }

  // Appends the other pieces to `view`, then calls `loaded` with the whole
  // text's top-level syntax nodes. Pieces that do not fit are replaced by
  // the text read in one pass.
  async finish(view: EditorView, ctx: Ctx, loaded: (blocks: SyntaxBlock[]) => void): Promise<void> {
    if (this.#cancelled) return;
    if (!this.#loading) {
      loaded(this.#onePassBlocks ?? []);
      return;
    }
    this.#binding = {
      flushChanges: () => {},
      undo: () => {},
      redo: () => {},
      insertMarkdown: (markdown) => this.#waitingInserts.push(markdown),
    };
    setEditorBinding(this.#binding);
    let blocks = await this.#reading.rest(ctx.get(schemaCtx), (piece, replacesShown) => this.#show(view, piece, replacesShown));
    if (this.#cancelled || view.isDestroyed) return;
    if (!blocks) {
      this.#replace(view, this.#readInOnePass(ctx));
      blocks = this.#onePassBlocks ?? [];
    }
    this.#end();
    loaded(blocks);
  }

  #show(view: EditorView, piece: ReadPiece, replacesShown: boolean): Promise<void> {
    if (this.#cancelled || view.isDestroyed) return Promise.resolve();
    if (piece.nodes.length > 0) {
      const tr = view.state.tr;
      if (replacesShown || this.#shown === 0) tr.replaceWith(0, tr.doc.content.size, piece.nodes);
      else tr.insert(tr.doc.content.size, piece.nodes);
      this.#shown = (replacesShown ? 0 : this.#shown) + piece.nodes.length;
      view.dispatch(tr.setMeta('addToHistory', false).setMeta(loadingKey, true));
    }
    // The page lays out and paints what came before the next piece.
    return new Promise((resolve) => setTimeout(resolve, 0));
  }

  #replace(view: EditorView, doc: ProseNode): void {
    const tr = view.state.tr.replaceWith(0, view.state.doc.content.size, doc.content);
    view.dispatch(tr.setMeta('addToHistory', false).setMeta(loadingKey, true));
  }

  #end(): void {
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#binding = null;
    this.#stopLoading();
  }

  #stopLoading(): void {
    if (!this.#loading) return;
    this.#loading = false;
    this.#loadEnded();
    this.#onLoading(false);
  }

  // Markdown inserted while loading, to put in once the editor is ready.
  takeWaitingInserts(): string[] {
    const waiting = this.#waitingInserts;
    this.#waitingInserts = [];
    return waiting;
  }

  cancel(): void {
    this.#cancelled = true;
    this.#reading.cancel();
    if (this.#binding) clearEditorBinding(this.#binding);
    this.#binding = null;
    this.#stopLoading();
  }
}

// Keys that change the text; moving, selecting and the shell's shortcuts
// go on working.
function editsText(event: KeyboardEvent): boolean {
  if (['Enter', 'Backspace', 'Delete', 'Tab'].includes(event.key)) return true;
  return event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;
}

function editorReading(ctx: Ctx): EditorReading {
  return { remark: ctx.get(remarkCtx), schema: ctx.get(schemaCtx) };
}

// The text read as the editor's parser reads it, with the syntax tree kept.
function readWhole(text: string, reading: EditorReading): { doc: ProseNode; blocks: SyntaxBlock[] } {
  return transformedDocument(reading.remark.parse(text) as unknown as TreeNode, text, reading);
}
