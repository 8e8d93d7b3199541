import { FileText, Folder } from 'lucide-react';
import type { MouseEvent } from 'react';
import { useTranslation } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import type { DirectoryEntry } from './workspaceRecords';

interface FolderViewProps {
  entries: DirectoryEntry[];
  activeFile: string | null;
  onOpen: (entry: DirectoryEntry) => void;
  onMenu: (event: MouseEvent, entry: DirectoryEntry) => void;
}

interface EntryRowProps {
  entry: DirectoryEntry;
  isActive: boolean;
  onOpen: (entry: DirectoryEntry) => void;
  onMenu: (event: MouseEvent, entry: DirectoryEntry) => void;
}

function EntryRow({ entry, isActive, onOpen, onMenu }: EntryRowProps) {
  const Icon = entry.is_dir ? Folder : FileText;
  return (
    <button
      type="button"
      data-testid="file-tree-entry"
      data-kind={entry.is_dir ? 'folder' : 'document'}
      data-path={entry.path}
      title={entry.path}
      aria-current={isActive ? 'true' : undefined}
      onClick={() => onOpen(entry)}
      onContextMenu={(event) => onMenu(event, entry)}
      className={mergeClassNames(
        'flex items-center gap-2 w-full px-3 py-1 text-sm text-left rounded-md',
        isActive ? 'bg-primary/10 text-primary' : 'text-foreground hover:bg-muted',
      )}
    >
      <Icon size={16} className={mergeClassNames('shrink-0', isActive ? 'text-primary' : 'text-muted-foreground')} />
      <span className="truncate">{entry.name}</span>
    </button>
  );
}

// The current folder's sub-folders and documents, in the order listed.
export function FolderView({ entries, activeFile, onOpen, onMenu }: FolderViewProps) {
  const { t } = useTranslation();
  if (entries.length === 0) {
    return (
      <div data-testid="file-tree-folder" className="px-3 py-4 text-sm text-muted-foreground">
        {t('noMdFiles')}
      </div>
    );
  }
  return (
    <div data-testid="file-tree-folder" className="py-1">
      {entries.map((entry) => (
        <EntryRow key={entry.path} entry={entry} isActive={entry.path === activeFile} onOpen={onOpen} onMenu={onMenu} />
      ))}
    </div>
  );
}
