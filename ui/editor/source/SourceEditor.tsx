import { isolateHistory, redo, redoDepth, undo, undoDepth } from '@codemirror/commands';
import { EditorState } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { memo, useLayoutEffect, useRef } from 'react';
import { flushSync } from 'react-dom';
import { useAppStore } from '../../store/useAppStore';
import { ChangeReporter } from './changeReporter';
import {
  clearEditorBinding,
  type EditorBinding,
  focusShownEditor,
  setEditorBinding,
  setSourceView,
} from '../document/documentState';
import type { EditorProps } from '../document/editorProps';
import { releaseEditable } from '../document/releaseEditable';
import { restoreScrollRatio } from './scrollSync';
import { sourceEditorExtensions, type SourceEditorLook } from './sourceEditorSetup';

const scrollRestoreDelay = 80;

function currentLook(): SourceEditorLook {
  const { editorFont, editorFontSize, editorLineHeight, editorPageWidth } = useAppStore.getState();
  return { editorFont, editorFontSize, editorLineHeight, editorPageWidth };
}

// One change in a history step of its own, so one undo step brings the
// previous text back and the typing before it stays a step of its own.
function replaceWholeText(view: EditorView, text: string): void {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text }, annotations: isolateHistory.of('full') });
}

function bindingOf(view: EditorView, reporter: ChangeReporter): EditorBinding {
  return {
    flushChanges: () => reporter.flush(),
    undo: () => undo(view),
    redo: () => redo(view),
    historyDepths: () => ({ undo: undoDepth(view.state), redo: redoDepth(view.state) }),
    replaceText: (text) => replaceWholeText(view, text),
  };
}

// Creates the editor in `box` with `content`, or with the first text of
// `history` and then the later ones and `content` as steps of its history,
// registers it with the document state, and restores the recorded scroll
// ratio on the first scrolling element above it once the editor has its
// height. Answers the teardown.
function mountSourceEditor(
  box: HTMLElement,
  { content, history }: Pick<EditorProps, 'content' | 'history'>,
  report: (text: string) => void,
  scrollRatio: number,
): () => void {
  let reporter: ChangeReporter | null = null;
  const extensions = sourceEditorExtensions(currentLook(), () => reporter?.changed());
  const view = new EditorView({ state: EditorState.create({ doc: history?.[0] ?? content, extensions }), parent: box });
  // The steps end at the text the host holds: nothing to report.
  for (const text of history ? [...history.slice(1), content] : []) replaceWholeText(view, text);
  // The host renders the preview from an edit's text: rendered at once, the
  // preview changes in the same frame as the editor. A flush comes from
  // code that reads the text right after, some of it while React commits.
  const reportEdit = (text: string) => flushSync(() => report(text));
  reporter = new ChangeReporter(() => view.state.doc.toString(), reportEdit, report);
  const binding = bindingOf(view, reporter);
  setSourceView(view);
  setEditorBinding(binding);
  focusShownEditor(() => view.focus());
  // The ratio is set within the editor's next measuring pass, once it has
  // measured its lines: until then the height of a long text is a guess made
  // without line wrapping, and the place would slip as the guess is mended.
  const restore =
    scrollRatio >= 0
      ? setTimeout(
          () => view.requestMeasure({ read: () => null, write: () => restoreScrollRatio(box.parentElement, scrollRatio) }),
          scrollRestoreDelay,
        )
      : undefined;
  return () => {
    clearTimeout(restore);
    // An edit that the current frame still holds back reaches the host
    // rather than going with the editor.
    reporter.flush();
    reporter.dispose();
    clearEditorBinding(binding);
    setSourceView(null);
    view.destroy();
    releaseEditable(view.contentDOM);
  };
}

// The document's Markdown in CodeMirror. `content` is read once, when the
// editor is created: the host creates a new editor for every load and mode
// switch, and changes the text of this one through its registered view.
export const SourceEditor = memo(function SourceEditor({ content, history, onChange, scrollPosRef }: EditorProps) {
  const boxRef = useRef<HTMLDivElement>(null);
  const latestOnChange = useRef(onChange);

  useLayoutEffect(() => {
    latestOnChange.current = onChange;
  }, [onChange]);

  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!box) return;
    return mountSourceEditor(box, { content, history }, (text) => latestOnChange.current(text), scrollPosRef.current);
    // Created once per mount; see above.
  }, []);

  return <div ref={boxRef} className="h-full w-full bg-editor-surface" />;
});
