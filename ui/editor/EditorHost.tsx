import { type RefObject, Suspense, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useToastStore } from '../kit/toastStore';
import { useAppStore } from '../store/useAppStore';
import {
  flushEditorChanges,
  getDocumentText,
  getEditorBinding,
  isUntitled,
  loadedDocumentPath,
  takeUnshownChanges,
  useAutoSave,
} from './document/documentState';
import { changeEncoding } from './document/encodingChange';
import { FrontMatterPanel } from './frontMatter/FrontMatterPanel';
import { frontMatterBlock, type FrontMatterData, parseFrontMatter, serializeFrontMatter } from './frontMatter/frontMatter';
import { EditorModuleLoading, EmptyState, LoadErrorView, LoadingView } from './hostViews';
import {
  dropClosedEditors,
  type KeptEditor,
  keptEditorChanged,
  keptEditorFor,
  keptEditors,
  keptEditorSlots,
} from './document/keptEditors';
import { FrontMatterDialog, SourceModeLayout } from './lazyEditors';
import { useKatex, useMermaid } from './preview/render/usePreviewRendering';
import { type EditorLook, scrollWrapperStyle, useEditorLook } from './scrollWrapperStyle';
import { insertAtCaret, shownSourceView } from './source/sourceViewEdits';
import { useCtrlWheelZoom } from './useCtrlWheelZoom';
import { useDocumentLoad, writeCounts } from './document/useDocumentLoad';
import { useHostEvents } from './useHostEvents';
import { useImagePasteDrop } from './images/useImagePasteDrop';
import { useModeSwitchRatio } from './useModeSwitchRatio';
import { usePendingSaveFlush } from './document/usePendingSaveFlush';
import { useTypewriterCentring } from './useTypewriterCentring';
import { WysiwygBodyEditor } from './WysiwygBodyEditor';
import { blockTooLarge } from './wysiwyg/wysiwygLimit';

// Every editor fills the same box, one above the other, the shown one on top
// and the source editor and the status views above all; the box keeps these
// layers to itself (its own stacking context), so they never cover the menus
// of the bars around it. The WYSIWYG editors live in places that stay in the
// box (keptEditorSlots). A hidden kept editor keeps its layout and its scroll
// position and is only transparent: showing it again changes two properties
// of its place. Properties that every element inherits
// (visibility, pointer-events, inert) would restyle each of the document's
// tens of thousands of elements at every switch, for half a second on 1 MB.
// The editor itself leaves the focus order while hidden (milkdownSession).
// Each place and each layer is contained (strict: its size, layout, style and
// paint are its own), so the web view lays out and styles a change in the
// shown editor, or an editor coming or going in its place, without looking
// into the others. Their size comes from the box, never from their content,
// so nothing is lost.
const editorLayer = { position: 'absolute', top: 0, left: 0, contain: 'strict' } as const;
const shownLayer = { ...editorLayer, zIndex: 1 } as const;
const editorSlot = { position: 'absolute', inset: 0, contain: 'strict' } as const;
const shownSlot = { ...editorSlot, zIndex: 1 } as const;
const hiddenSlot = { ...editorSlot, zIndex: 0, opacity: 0 } as const;

// Long enough to read why a document opened in source mode.
const blockNoticeDuration = 10_000;

// In place of an editor: no document, its load under way, or why it failed.
function StatusView({ activeFile, loading, loadError }: { activeFile: string | null; loading: boolean; loadError: string | null }) {
  if (activeFile === null) return <EmptyState />;
  if (loading) return <LoadingView />;
  return loadError === null ? null : <LoadErrorView reason={loadError} />;
}

interface KeptLayerProps {
  editor: KeptEditor;
  shown: boolean;
  look: EditorLook;
  wrapperRef: RefObject<HTMLDivElement | null>;
  scrollPosRef: { current: number };
  onChange: (key: number, text: string) => void;
}

// One kept WYSIWYG editor in its own scroll wrapper. The wrapper always has
// the WYSIWYG look, whatever the mode, so a mode switch leaves hidden editors
// alone.
function KeptEditorLayer({ editor, shown, look, wrapperRef, scrollPosRef, onChange }: KeptLayerProps) {
  const { key } = editor;
  const report = useCallback((text: string) => onChange(key, text), [onChange, key]);
  return (
    <div
      ref={shown ? wrapperRef : undefined}
      data-scroll-wrapper=""
      data-shown-editor={shown ? '' : undefined}
      aria-hidden={shown ? undefined : true}
      style={{ ...scrollWrapperStyle({ ...look, isSourceMode: false }), ...editorLayer }}
    >
      <Suspense fallback={<EditorModuleLoading />}>
        <WysiwygBodyEditor
          content={editor.content}
          history={editor.history}
          onChange={report}
          scrollPosRef={scrollPosRef}
          active={shown}
        />
      </Suspense>
    </div>
  );
}

// Shows the active document in the WYSIWYG or the source editor, keeps the
// document state and the status bar's counts in step with it, and answers the
// window events that change the document from outside the editor.
export function EditorHost() {
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
  const openFiles = useAppStore((state) => state.openFiles);
  const typewriterMode = useAppStore((state) => state.typewriterMode);
  const focusMode = useAppStore((state) => state.focusMode);
  const look = useEditorLook();
  usePendingSaveFlush();
  const { scheduleSave, markClean } = useAutoSave(activeFile);
  const { text, loadingPath, loadError, editorKey, showText, renewEditor, loadPath } = useDocumentLoad(
    activeFile,
    markClean,
  );
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const wrapperRef = useRef<HTMLDivElement>(null);
  const scrollPosRef = useModeSwitchRatio(wrapperRef);
  const [dialogRequested, setDialogRequested] = useState(false);
  useCtrlWheelZoom(area);
  useImagePasteDrop(area);
  useTypewriterCentring(area, typewriterMode);
  useMermaid(area);
  useKatex(area);
  const { frontMatter } = parseFrontMatter(text);

  const handleChange = useCallback(
    (changed: string) => {
      showText(changed);
      scheduleSave();
      writeCounts(changed);
    },
    [showText, scheduleSave],
  );

  // The WYSIWYG editor shown now, kept or new; hidden kept editors stay in
  // the page. Only the shown one's reports are the document's. In source
  // mode only the active document's stays, for the switch back: with a large
  // hidden editor in the page, every source editor created for another tab
  // made its first frame seconds long.
  const documentShown = activeFile !== null && loadingPath === null && loadError === null;
  const textShown = documentShown && activeFile === loadedDocumentPath();
  dropClosedEditors(look.isSourceMode ? [activeFile] : [...openFiles, activeFile]);
  // A new WYSIWYG editor is built only for a text whose blocks it can build
  // quickly; for any other the host turns to source mode and says why.
  const wysiwygWanted = textShown && !look.isSourceMode;
  const newEditorText = wysiwygWanted && keptEditors.get(activeFile)?.text !== text ? text : null;
  const oversizedBlock = useMemo(() => (newEditorText === null ? null : blockTooLarge(newEditorText)), [newEditorText]);
  useEffect(() => {
    if (oversizedBlock === null) return;
    useAppStore.setState({ isSourceMode: true });
    const size = oversizedBlock.toLocaleString('en-US');
    useToastStore.getState().showToast('warning', t('blockTooLargeForWysiwyg', { size }), blockNoticeDuration);
  }, [oversizedBlock, t]);
  // A new editor for a document the program changed while it was not shown
  // takes the changes as steps of its history; the WYSIWYG editor only those
  // that keep the front matter, which it holds aside.
  const unshownChanges = (path: string, wysiwyg: boolean) => {
    const history = takeUnshownChanges(path, text);
    const block = frontMatterBlock(text);
    return wysiwyg && history?.some((earlier) => frontMatterBlock(earlier) !== block) ? undefined : history;
  };
  const shownEditor =
    wysiwygWanted && oversizedBlock === null
      ? keptEditorFor(activeFile, text, newEditorText === null ? undefined : unshownChanges(activeFile, true))
      : null;
  // The source editor shown is created once per editor key.
  const sourceStart = useRef<{ key: number; history?: readonly string[] } | null>(null);
  if (!(textShown && look.isSourceMode)) sourceStart.current = null;
  else if (sourceStart.current?.key !== editorKey) sourceStart.current = { key: editorKey, history: unshownChanges(activeFile, false) };
  const shownKey = useRef<number | null>(null);
  shownKey.current = shownEditor?.key ?? null;
  const reportFromKept = useCallback(
    (key: number, changed: string) => {
      keptEditorChanged(key, changed);
      if (key === shownKey.current) handleChange(changed);
    },
    [handleChange],
  );

  // A kept editor shown again at the switch from source mode takes the
  // place the source pane had, as a new editor does once it is built.
  const wasSourceMode = useRef(look.isSourceMode);
  useLayoutEffect(() => {
    const leftSourceMode = wasSourceMode.current && !look.isSourceMode;
    wasSourceMode.current = look.isSourceMode;
    const wrapper = wrapperRef.current;
    if (!leftSourceMode || !wrapper || scrollPosRef.current < 0) return;
    wrapper.scrollTop = scrollPosRef.current * Math.max(0, wrapper.scrollHeight - wrapper.clientHeight);
  }, [look.isSourceMode, scrollPosRef]);

  // The editors go with the host (a reader's tab takes its place): kept
  // records without their editors would create new editors from the texts
  // they started with when the host comes back.
  useEffect(() => () => keptEditors.clear(), []);

  // The editor leaving at a mode switch reports its last edit before the
  // other one is created from the host's text.
  useEffect(
    () =>
      useAppStore.subscribe((state, previous) => {
        if (state.isSourceMode !== previous.isSourceMode) flushEditorChanges();
      }),
    [],
  );

  // A text set from outside the editor. A shown source editor takes it as one
  // edit; the WYSIWYG editor reads its text only when created, so it is
  // created anew. The editor reports its last edit first: reported later, as
  // the outgoing editor closes, it would overwrite the replacement.
  const replaceText = (replacement: string, undoable = false) => {
    flushEditorChanges();
    const before = getDocumentText();
    showText(replacement);
    scheduleSave();
    writeCounts(replacement);
    const replaceShownSource = shownSourceView(area) ? getEditorBinding()?.replaceText : undefined;
    if (replaceShownSource) replaceShownSource(replacement);
    else if (!(undoable && replaceBodyInPlace(before, replacement))) renewEditor();
  };

  // The WYSIWYG editor takes a new body in place, as a step of its history,
  // while the front matter it keeps aside stays the same.
  const replaceBodyInPlace = (before: string, after: string): boolean => {
    const replaceMarkdown = getEditorBinding()?.replaceMarkdown;
    const block = frontMatterBlock(after);
    if (!replaceMarkdown || frontMatterBlock(before) !== block) return false;
    replaceMarkdown(after.slice(block.length));
    // The kept editor holds the new text now: the render that shows it must
    // take this editor, with its history, not build one anew.
    if (shownKey.current !== null) keptEditorChanged(shownKey.current, after);
    return true;
  };

  // The body as the editor has it now, an edit not yet reported included.
  const currentBody = () => {
    flushEditorChanges();
    return parseFrontMatter(getDocumentText()).body;
  };

  const saveFrontMatter = (data: FrontMatterData) => {
    replaceText(serializeFrontMatter(data, currentBody()));
    setDialogRequested(false);
  };

  useHostEvents({
    insertText: (inserted) => {
      const view = shownSourceView(area);
      // The editor's own caret: a selection elsewhere in the page is not
      // the document's.
      if (view) insertAtCaret(view, inserted);
      else getEditorBinding()?.insertMarkdown?.(inserted);
    },
    // The table of contents of the palette: one step of the editor's history.
    fixLint: (content) => replaceText(content, true),
    // Without front matter there is nothing to edit; a request kept until
    // later would open the dialog at an unexpected moment.
    editFrontMatter: () => {
      if (frontMatter) setDialogRequested(true);
    },
    removeFrontMatter: () => {
      if (frontMatter) replaceText(currentBody());
    },
    changeEncoding: (path, encoding) => void changeEncoding(path, encoding, { t, reload: (chosen) => loadPath(chosen, { encodingChosen: true }), scheduleSave }),
    // The user chose the file's text over the edit; the edit is dropped.
    reloadDocument: (path) => {
      if (path === activeFile && !isUntitled(path)) loadPath(path);
    },
    // The file was rewritten on disk (a replace in files) and the shown
    // text takes the same change, which Ctrl+Z takes back.
    replaceDocument: (path, replacement) => {
      if (path === activeFile && path === loadedDocumentPath()) replaceText(replacement, true);
    },
  });

  return (
    <div
      ref={setArea}
      className={joinClassNames(
        'h-full w-full flex flex-col',
        typewriterMode && 'typewriter-mode',
        focusMode && 'focus-mode',
      )}
    >
      {documentShown && frontMatter && (
        <FrontMatterPanel data={frontMatter.data} onEdit={() => setDialogRequested(true)} />
      )}
      <div className="relative isolate min-h-0 flex-1 overflow-hidden">
        {/* The views that come and go live in a box of their own: an element
            added beside the kept editors would lay each of them out anew. */}
        <div className="pointer-events-none absolute inset-0 z-[2]">
          {!documentShown && (
            <div className="pointer-events-auto absolute inset-0 bg-background">
              <StatusView activeFile={activeFile} loading={loadingPath !== null} loadError={loadError} />
            </div>
          )}
          {documentShown && look.isSourceMode && (
            <div
              ref={wrapperRef}
              data-scroll-wrapper=""
              className="pointer-events-auto"
              style={{ ...scrollWrapperStyle(look), ...shownLayer }}
            >
              <Suspense fallback={<EditorModuleLoading />}>
                <SourceModeLayout
                  key={editorKey}
                  content={text}
                  history={sourceStart.current?.history}
                  onChange={handleChange}
                  scrollPosRef={scrollPosRef}
                />
              </Suspense>
            </div>
          )}
        </div>
        {keptEditorSlots().map((editor, slot) => (
          <div key={slot} style={editor !== null && editor === shownEditor ? shownSlot : hiddenSlot}>
            {editor && (
              <KeptEditorLayer
                key={editor.key}
                editor={editor}
                shown={editor === shownEditor}
                look={look}
                wrapperRef={wrapperRef}
                scrollPosRef={scrollPosRef}
                onChange={reportFromKept}
              />
            )}
          </div>
        ))}
      </div>
      {dialogRequested && frontMatter && (
        <Suspense fallback={null}>
          <FrontMatterDialog data={frontMatter.data} onSave={saveFrontMatter} onCancel={() => setDialogRequested(false)} />
        </Suspense>
      )}
    </div>
  );
}
