import { FileText, Folder } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent, type MouseEvent, type RefObject } from 'react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { useVisibleRows } from '../lib/useVisibleRows';
import { rowAfterKey, rowHeight } from '../lib/visibleRows';
import type { DirectoryEntry } from './workspaceRecords';

interface FolderViewProps {
  entries: DirectoryEntry[];
  // Why the folder could not be listed, shown in place of the rows.
  failure: string | null;
  activeFile: string | null;
  // The element that scrolls the view.
  scroller: RefObject<HTMLElement | null>;
  onOpen: (entry: DirectoryEntry) => void;
  onMenu: (event: MouseEvent, entry: DirectoryEntry) => void;
}

interface EntryRowProps {
  entry: DirectoryEntry;
  index: number;
  isActive: boolean;
  onOpen: (entry: DirectoryEntry) => void;
  onMenu: (event: MouseEvent, entry: DirectoryEntry) => void;
}

function EntryRow({ entry, index, isActive, onOpen, onMenu }: EntryRowProps) {
  const Icon = entry.is_dir ? Folder : FileText;
  return (
    <button
      type="button"
      data-testid="file-tree-entry"
      data-kind={entry.is_dir ? 'folder' : 'document'}
      data-path={entry.path}
      data-index={index}
      title={entry.path}
      aria-current={isActive ? 'true' : undefined}
      onClick={() => onOpen(entry)}
      onContextMenu={(event) => onMenu(event, entry)}
      style={{ top: index * rowHeight, height: rowHeight }}
      className={joinClassNames(
        'absolute inset-x-0 flex items-center gap-2 px-3 text-sm text-left rounded-md',
        isActive ? 'bg-primary/10 text-primary' : 'text-foreground hover:bg-muted',
      )}
    >
      <Icon size={16} className={joinClassNames('shrink-0', isActive ? 'text-primary' : 'text-muted-foreground')} />
      <span className="truncate">{entry.name}</span>
    </button>
  );
}

// The indices of the rows to draw: those near the viewport, and the row
// holding the keyboard focus wherever it is, so that scrolling never takes
// the focus away.
function drawnRows(start: number, end: number, focused: number | null, count: number): number[] {
  const indices = Array.from({ length: end - start }, (_, i) => start + i);
  if (focused !== null && focused < count && (focused < start || focused >= end)) indices.push(focused);
  return indices;
}

// The current folder's sub-folders and documents, in the order listed. Only
// the rows near the viewport are built; the arrow keys, Page Up, Page Down,
// Home and End move the focus between rows, built or not.
export function FolderView({ entries, failure, activeFile, scroller, onOpen, onMenu }: FolderViewProps) {
  const { t } = useTranslation();
  const list = useRef<HTMLDivElement>(null);
  const { range, viewportHeight, reveal } = useVisibleRows(scroller, list, entries.length);
  const [focused, setFocused] = useState<number | null>(null);
  // Set by a navigation key: the row it leads to takes the focus once drawn
  // (the row left may be gone by then, and the focus with it).
  const keyMoved = useRef(false);

  useEffect(() => {
    if (focused === null || !keyMoved.current) return;
    keyMoved.current = false;
    list.current?.querySelector<HTMLElement>(`[data-index="${focused}"]`)?.focus({ preventScroll: true });
  }, [focused]);

  if (entries.length === 0) {
    // A reason may hold a path of thousands of characters: it breaks
    // anywhere rather than widening the panel.
    return (
      <div data-testid="file-tree-folder" className="px-3 py-4 text-sm text-muted-foreground break-all">
        {failure === null ? t('noMdFiles') : t('folderUnlisted', { reason: failure })}
      </div>
    );
  }

  const rowIndex = (target: EventTarget) => Number((target as HTMLElement).dataset.index ?? Number.NaN);
  const onKeyDown = (event: KeyboardEvent) => {
    const from = rowIndex(event.target);
    if (Number.isNaN(from)) return;
    const next = rowAfterKey(event.key, from, entries.length, Math.floor(viewportHeight / rowHeight));
    if (next === null) return;
    event.preventDefault();
    reveal(next);
    keyMoved.current = true;
    setFocused(next);
  };

  return (
    <div data-testid="file-tree-folder" className="py-1">
      <div
        ref={list}
        className="relative"
        style={{ height: entries.length * rowHeight }}
        onKeyDown={onKeyDown}
        onFocus={(event) => {
          const index = rowIndex(event.target);
          if (!Number.isNaN(index)) setFocused(index);
        }}
      >
        {drawnRows(range.start, range.end, focused, entries.length).map((index) => (
          <EntryRow
            key={entries[index].path}
            entry={entries[index]}
            index={index}
            isActive={entries[index].path === activeFile}
            onOpen={onOpen}
            onMenu={onMenu}
          />
        ))}
      </div>
    </div>
  );
}
