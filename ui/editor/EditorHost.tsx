import { Suspense, useCallback, useRef, useState } from 'react';
import { useTranslation } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import { useAppStore } from '../store/useAppStore';
import {
  flushEditorChanges,
  getDocumentText,
  getEditorBinding,
  isUntitled,
  loadedDocumentPath,
  useAutoSave,
} from './documentState';
import { changeEncoding } from './encodingChange';
import { FrontMatterDialog } from './FrontMatterDialog';
import { FrontMatterPanel } from './FrontMatterPanel';
import { type FrontMatterData, parseFrontMatter, serializeFrontMatter } from './frontMatter';
import { EditorModuleLoading, EmptyState, LoadErrorView, LoadingView } from './hostViews';
import { type EditorProps, SourceModeLayout } from './lazyEditors';
import { useKatex, useMermaid } from './render/usePreviewRendering';
import { scrollWrapperStyle, useEditorLook } from './scrollWrapperStyle';
import { insertAtCaret, replaceDocument, shownSourceView } from './sourceViewEdits';
import { useCtrlWheelZoom } from './useCtrlWheelZoom';
import { useDocumentLoad, writeCounts } from './useDocumentLoad';
import { useHostEvents } from './useHostEvents';
import { useImagePasteDrop } from './useImagePasteDrop';
import { useModeSwitchRatio } from './useModeSwitchRatio';
import { usePendingSaveFlush } from './usePendingSaveFlush';
import { useTypewriterCentring } from './useTypewriterCentring';
import { WysiwygBodyEditor } from './WysiwygBodyEditor';

function ModeEditor({ isSourceMode, ...props }: EditorProps & { isSourceMode: boolean }) {
  return isSourceMode ? <SourceModeLayout {...props} /> : <WysiwygBodyEditor {...props} />;
}

// Shows the active document in the WYSIWYG or the source editor, keeps the
// document state and the status bar's counts in step with it, and answers the
// window events that change the document from outside the editor.
export function EditorHost() {
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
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

  // A text set from outside the editor. A shown source editor takes it as one
  // edit; the WYSIWYG editor reads its text only when created, so it is
  // created anew. The editor reports its last edit first: reported later, as
  // the outgoing editor closes, it would overwrite the replacement.
  const replaceText = (replacement: string) => {
    flushEditorChanges();
    showText(replacement);
    scheduleSave();
    writeCounts(replacement);
    const view = shownSourceView(area);
    if (view) replaceDocument(view, replacement);
    else renewEditor();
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
    fixLint: replaceText,
    // Without front matter there is nothing to edit; a request kept until
    // later would open the dialog at an unexpected moment.
    editFrontMatter: () => {
      if (frontMatter) setDialogRequested(true);
    },
    removeFrontMatter: () => {
      if (frontMatter) replaceText(currentBody());
    },
    changeEncoding: (path, encoding) => void changeEncoding(path, encoding, { t, reload: loadPath, scheduleSave }),
    // The user chose the file's text over the edit; the edit is dropped.
    reloadDocument: (path) => {
      if (path === activeFile && !isUntitled(path)) loadPath(path);
    },
    // The file was rewritten on disk (a replace in files) and the shown
    // text takes the same change.
    replaceDocument: (path, replacement) => {
      if (path === activeFile && path === loadedDocumentPath()) replaceText(replacement);
    },
  });

  if (activeFile === null) return <EmptyState />;
  if (loadingPath !== null) return <LoadingView />;
  if (loadError !== null) return <LoadErrorView reason={loadError} />;
  return (
    <div
      ref={setArea}
      className={mergeClassNames('h-full w-full', typewriterMode && 'typewriter-mode', focusMode && 'focus-mode')}
    >
      {frontMatter && <FrontMatterPanel data={frontMatter.data} onEdit={() => setDialogRequested(true)} />}
      <div ref={wrapperRef} data-scroll-wrapper="" style={scrollWrapperStyle(look)}>
        <Suspense fallback={<EditorModuleLoading />}>
          <ModeEditor
            key={editorKey}
            isSourceMode={look.isSourceMode}
            content={text}
            onChange={handleChange}
            scrollPosRef={scrollPosRef}
          />
        </Suspense>
      </div>
      {dialogRequested && frontMatter && (
        <FrontMatterDialog data={frontMatter.data} onSave={saveFrontMatter} onCancel={() => setDialogRequested(false)} />
      )}
    </div>
  );
}
