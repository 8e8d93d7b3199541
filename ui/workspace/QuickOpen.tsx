import { FileText, Search } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent as ReactKeyboardEvent, type MouseEvent } from 'react';
import { openForTyping } from '../editor/document/documentState';
import { useTranslation } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import { modalLayerOpen, useModalLayer } from '../kit/modalLayer';
import { useAppStore } from '../store/useAppStore';
import { isQuickOpenShortcut, movedSelection, rankFiles, resultFolder, type RankedFile } from './quickOpenRules';
import { useQuickOpenFiles } from './useQuickOpenFiles';

function KeyCap({ children }: { children: string }) {
  return <kbd className="px-1.5 py-0.5 rounded bg-muted text-muted-foreground font-mono text-[10px]">{children}</kbd>;
}

interface ResultRowProps {
  file: RankedFile;
  selected: boolean;
  current: boolean;
  onSelect: () => void;
  onChoose: () => void;
}

function ResultRow({ file, selected, current, onSelect, onChoose }: ResultRowProps) {
  const { t } = useTranslation();
  const rowRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (selected) rowRef.current?.scrollIntoView?.({ block: 'nearest' });
  }, [selected]);
  return (
    <button
      ref={rowRef}
      type="button"
      data-testid="quick-open-item"
      aria-selected={selected}
      className={mergeClassNames(
        'w-full flex items-center gap-3 px-4 py-2 text-left',
        selected ? 'bg-primary/10 text-foreground' : 'text-muted-foreground',
      )}
      onMouseEnter={onSelect}
      onClick={onChoose}
    >
      <FileText className="w-4 h-4 shrink-0 text-muted-foreground" />
      <span className="flex-1 min-w-0">
        <span className="block truncate text-sm text-foreground">{file.name}</span>
        <span className="block truncate font-mono text-[11px] text-muted-foreground">{resultFolder(file.path)}</span>
      </span>
      {current && <span className="shrink-0 text-[11px] text-primary">{t('currentFile')}</span>}
    </button>
  );
}

function Footer() {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-4 px-4 py-2 border-t border-border text-[11px] text-muted-foreground">
      <span className="flex items-center gap-1">
        <KeyCap>↑↓</KeyCap> {t('navigate')}
      </span>
      <span className="flex items-center gap-1">
        <KeyCap>⏎</KeyCap> Open
      </span>
      <span className="flex items-center gap-1">
        <KeyCap>Esc</KeyCap> {t('close')}
      </span>
      <span className="ml-auto flex items-center gap-1">
        <KeyCap>Ctrl</KeyCap>+<KeyCap>P</KeyCap>
      </span>
    </div>
  );
}

function ListMessage({ children }: { children: string }) {
  return <div className="px-4 py-6 text-center text-sm text-muted-foreground">{children}</div>;
}

// Opens any file below the current folder by part of its name. Mounted for
// the page's life; Mod+P or Mod+E toggles it, and every opening lists the
// folder's tree anew.
export function QuickOpen() {
  const { t } = useTranslation();
  const currentDir = useAppStore((state) => state.currentDir);
  const activeFile = useAppStore((state) => state.activeFile);
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const { files, skipped, loading, load } = useQuickOpenFiles();
  const panelRef = useRef<HTMLDivElement>(null);
  const pressedOnBackdrop = useRef(false);
  const results = useMemo(() => rankFiles(files, query), [files, query]);

  const openedRef = useRef(open);
  openedRef.current = open;

  // Each opening, and each change of folder while open, starts afresh. The
  // listing starts in the same update that shows the overlay, so its first
  // frame says "Loading..." rather than the last opening's files.
  const startAfresh = useCallback(
    (folder: string) => {
      setQuery('');
      setSelected(0);
      void load(folder);
    },
    [load],
  );

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isQuickOpenShortcut(event, navigator.platform)) return;
      // Another dialog holding the keys keeps quick open closed.
      if (!openedRef.current && modalLayerOpen()) return;
      event.preventDefault();
      if (openedRef.current) {
        setOpen(false);
        setQuery('');
      } else {
        setOpen(true);
        startAfresh(useAppStore.getState().currentDir);
      }
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [startAfresh]);

  const shownDir = useRef(currentDir);
  useEffect(() => {
    if (shownDir.current === currentDir) return;
    shownDir.current = currentDir;
    if (openedRef.current) startAfresh(currentDir);
  }, [currentDir, startAfresh]);

  const close = () => {
    setOpen(false);
    setQuery('');
  };
  useModalLayer(open, panelRef, close);

  if (!open) return null;

  const choose = (file: RankedFile | undefined) => {
    if (!file) return;
    openForTyping(file.path);
    close();
  };

  const onInputKeyDown = (event: ReactKeyboardEvent<HTMLInputElement>) => {
    const { key } = event;
    if (key === 'ArrowDown' || key === 'ArrowUp') {
      event.preventDefault();
      setSelected((current) => movedSelection(current, key, results.length));
    } else if (key === 'Enter') {
      event.preventDefault();
      choose(results[selected]);
    }
  };

  // A click closes when it both began and ended on the backdrop, so a
  // selection dragged out of the field keeps the overlay open.
  const onBackdropMouseDown = (event: MouseEvent) => {
    pressedOnBackdrop.current = event.target === event.currentTarget;
  };
  const onBackdropClick = (event: MouseEvent) => {
    if (pressedOnBackdrop.current && event.target === event.currentTarget) close();
  };

  const emptyText = query !== '' ? 'No matching files' : 'No openable files';

  return (
    <div
      data-testid="quick-open"
      className="fixed inset-0 z-50 bg-black/50"
      onMouseDown={onBackdropMouseDown}
      onClick={onBackdropClick}
    >
      <div
        ref={panelRef}
        tabIndex={-1}
        role="dialog"
        className="absolute left-1/2 top-[12vh] -translate-x-1/2 w-full max-w-[42rem] rounded-lg border border-border bg-card text-card-foreground shadow-2xl overflow-hidden outline-none"
      >
        <div className="flex items-center gap-3 px-4 py-3 border-b border-border">
          <Search className="w-4 h-4 shrink-0 text-muted-foreground" />
          <input
            data-autofocus
            data-testid="quick-open-input"
            value={query}
            placeholder={t('quickOpenPlaceholder')}
            className="flex-1 min-w-0 bg-transparent text-sm text-foreground outline-none"
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
            onKeyDown={onInputKeyDown}
          />
          <span className="shrink-0 text-[11px] text-muted-foreground">{results.length} matches</span>
        </div>
        <div className="max-h-80 overflow-y-auto py-1">
          {loading ? (
            <ListMessage>Loading...</ListMessage>
          ) : results.length === 0 ? (
            <ListMessage>{emptyText}</ListMessage>
          ) : (
            results.map((file, index) => (
              <ResultRow
                key={file.path}
                file={file}
                selected={index === selected}
                current={file.path === activeFile}
                onSelect={() => setSelected(index)}
                onChoose={() => choose(file)}
              />
            ))
          )}
        </div>
        {!loading && skipped > 0 && (
          <div data-testid="quick-open-skipped" className="px-4 py-1.5 border-t border-border text-[11px] text-muted-foreground">
            {t('quickOpenSkipped', { count: skipped })}
          </div>
        )}
        <Footer />
      </div>
    </div>
  );
}
