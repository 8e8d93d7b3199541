import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useAppStore } from '../../store/useAppStore';
import { countText } from './countText';
import { docxNotConverted, isDocxPath } from './docxImport';
import {
  heldEdits,
  isUntitled,
  loadedDocumentPath,
  recheckShownDocument,
  recordRead,
  savedTexts,
  setDocumentPath,
  setDocumentStats,
  setDocumentText,
  setEncodingStatus,
  takeHeldEdit,
  textFromDisk,
} from './documentState';
import { keptEditors } from './keptEditors';
import type { ReadRecord } from './pathRecords';
import { readDocument, readFailureText, rememberedEncoding } from './readDocument';

const defaultEncoding = 'UTF-8';

export function writeCounts(text: string): void {
  const { lines, chars } = countText(text);
  setDocumentStats(lines, chars);
}

interface FetchedDocument extends ReadRecord {
  text: string;
  encoding: string;
}

// How a load reads the file: `encodingChosen` when the user has just picked
// the encoding to read it in.
export interface LoadOptions {
  encodingChosen?: boolean;
}

async function fetchDocument(path: string, options: LoadOptions): Promise<FetchedDocument> {
  if (isDocxPath(path)) throw docxNotConverted();
  const { content, encoding, lossy, digest } = await readDocument(path, options);
  return { text: content, encoding, lossy, digest };
}

export interface DocumentLoad {
  // The whole text the host holds, front matter included.
  text: string;
  // The path whose load is under way, shown as the loading view.
  loadingPath: string | null;
  // Why the active document could not be read, shown in place of an editor.
  loadError: string | null;
  // The source editor is keyed by it: a new value creates it anew. The
  // WYSIWYG editor is kept per document while it holds the host's text.
  editorKey: number;
  // Sets the host's text and the document state's current text together.
  showText: (text: string) => void;
  renewEditor: () => void;
  loadPath: (path: string, options?: LoadOptions) => void;
}

// Loads the active document whenever it changes, and on request. Loads may
// overlap: each one takes a number, and an answer whose number is no longer
// the latest (a newer load started, the document was closed, the host went
// away) is dropped. The document state is told which path its text belongs to
// only once that text is there, so nothing is saved during a load or after a
// failed one.
export function useDocumentLoad(activeFile: string | null, markClean: (text: string) => void): DocumentLoad {
  const [text, setText] = useState('');
  const [loadingPath, setLoadingPath] = useState<string | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [editorKey, setEditorKey] = useState(0);
  const loadCounter = useRef(0);
  const lastActivated = useRef<string | null>(null);
  const markCleanRef = useRef(markClean);
  useLayoutEffect(() => {
    markCleanRef.current = markClean;
  });

  const showText = useCallback((next: string) => {
    setText(next);
    setDocumentText(next);
  }, []);
  const renewEditor = useCallback(() => setEditorKey((key) => key + 1), []);

  const loadPath = useCallback(
    (path: string, options: LoadOptions = {}) => {
      loadCounter.current += 1;
      const loadNumber = loadCounter.current;
      const isLatest = () => loadNumber === loadCounter.current;
      // A fresh editor takes the text: the WYSIWYG editor reads its text
      // only when created, and a quick answer may come before the loading
      // view ever replaced the editor of the text read before. `encoding` is
      // the one the text was read in.
      const showDocument = (shown: string, encoding?: string) => {
        renewEditor();
        showText(shown);
        writeCounts(shown);
        setDocumentPath(path, encoding);
        setLoadingPath(null);
      };
      const showLoaded = (loaded: string, encoding?: string) => {
        markCleanRef.current(loaded);
        showDocument(loaded, encoding);
      };
      // No text and no document to save: nothing can be written over a
      // file that could not be read, nor shown again from a kept editor.
      const showFailure = (error: unknown) => {
        keptEditors.delete(path);
        showText('');
        setDocumentStats(0, 0);
        setDocumentPath(null);
        setLoadingPath(null);
        setLoadError(readFailureText(error));
      };
      // Whatever text is held now belongs to the outgoing load.
      setDocumentPath(null);
      setLoadError(null);
      if (isUntitled(path)) {
        showLoaded(savedTexts.get(path) ?? '');
        return;
      }
      // An edit that is not on disk yet is shown again instead of the file;
      // the text recorded as saved stays what the file holds. An edit taken
      // back from the journal comes before its file was ever read here: the
      // file is read first, for what a save needs to know of it (its text,
      // line ending and encoding), and the edit is shown in its place.
      if (heldEdits.has(path) && savedTexts.has(path)) {
        const encoding = rememberedEncoding(path) ?? defaultEncoding;
        setEncodingStatus(encoding);
        showDocument(takeHeldEdit(path)!, encoding);
        return;
      }
      setLoadingPath(path);
      fetchDocument(path, options).then(
        (fetched) => {
          if (!isLatest()) return;
          useAppStore.getState().setFileEncoding(path, fetched.encoding);
          setEncodingStatus(fetched.encoding);
          recordRead(path, fetched);
          const loaded = textFromDisk(path, fetched.text);
          const held = takeHeldEdit(path);
          if (held === undefined) showLoaded(loaded, fetched.encoding);
          else {
            markCleanRef.current(loaded);
            showDocument(held, fetched.encoding);
          }
        },
        (error: unknown) => {
          if (!isLatest()) return;
          // The edit is the user's text even where its file is gone: shown,
          // a save writes it anew.
          const held = takeHeldEdit(path);
          if (held === undefined) {
            showFailure(error);
            return;
          }
          setEncodingStatus(defaultEncoding);
          showDocument(held, defaultEncoding);
        },
      );
    },
    [showText, renewEditor],
  );

  // A named document whose kept editor holds the text last read or written
  // is shown at once from it; its file is read afterwards, and taken when
  // another program changed it (recheckShownDocument). Untitled documents and
  // held edits are shown from memory anyway, and their kept editors with them.
  const showKept = useCallback(
    (path: string): boolean => {
      const saved = savedTexts.get(path);
      if (isUntitled(path) || heldEdits.has(path) || saved === undefined || keptEditors.get(path)?.text !== saved) {
        return false;
      }
      loadCounter.current += 1;
      const encoding = rememberedEncoding(path) ?? defaultEncoding;
      setEncodingStatus(encoding);
      showText(saved);
      writeCounts(saved);
      setDocumentPath(path, encoding);
      setLoadingPath(null);
      setLoadError(null);
      void recheckShownDocument(path);
      return true;
    },
    [showText],
  );

  useEffect(() => {
    if (activeFile === null) {
      loadCounter.current += 1;
      showText('');
      setLoadingPath(null);
      setLoadError(null);
      setDocumentPath(null);
      return;
    }
    // A document renamed on disk is already shown under its new path: its
    // editor, with the edits and the history it holds, stays.
    if (activeFile === loadedDocumentPath()) {
      lastActivated.current = activeFile;
      return;
    }
    if (activeFile !== lastActivated.current) {
      lastActivated.current = activeFile;
      renewEditor();
      if (showKept(activeFile)) return;
    }
    loadPath(activeFile);
  }, [activeFile, loadPath, renewEditor, showText, showKept]);

  useEffect(
    () => () => {
      loadCounter.current += 1;
      setDocumentPath(null);
    },
    [],
  );

  return { text, loadingPath, loadError, editorKey, showText, renewEditor, loadPath };
}
