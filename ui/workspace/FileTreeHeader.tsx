import { ArrowUp, ChevronRight, File, FolderOpen, RefreshCw } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { shortenPath } from './paths';
import type { BrowserView } from './useBrowserListing';

const iconButton = 'p-1 rounded-md text-muted-foreground hover:text-foreground hover:bg-muted';

interface IconButtonProps {
  name: string;
  tooltip: string;
  testId: string;
  onClick: () => void;
  children: ReactNode;
}

// The accessible name is fixed English; the tooltip follows the language.
function IconButton({ name, tooltip, testId, onClick, children }: IconButtonProps) {
  return (
    <button type="button" aria-label={name} title={tooltip} data-testid={testId} className={iconButton} onClick={onClick}>
      {children}
    </button>
  );
}

interface TitleRowProps {
  onOpenFile: () => void;
  onOpenFolder: () => void;
  onRefresh: () => void;
}

export function TitleRow({ onOpenFile, onOpenFolder, onRefresh }: TitleRowProps) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center justify-between px-3 h-9 shrink-0">
      <span className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t('files')}</span>
      <div className="flex items-center gap-0.5">
        <IconButton name="Open file" tooltip={t('openFile')} testId="file-tree-open-file" onClick={onOpenFile}>
          <File size={14} />
        </IconButton>
        <IconButton name="Open folder" tooltip={t('openFolder')} testId="file-tree-open-folder" onClick={onOpenFolder}>
          <FolderOpen size={14} />
        </IconButton>
        <IconButton name="Refresh" tooltip={t('refresh')} testId="file-tree-refresh" onClick={onRefresh}>
          <RefreshCw size={14} />
        </IconButton>
      </div>
    </div>
  );
}

interface PathBarProps {
  view: BrowserView;
  currentDir: string;
  onGoUp: () => void;
  onThisPc: () => void;
}

export function PathBar({ view, currentDir, onGoUp, onThisPc }: PathBarProps) {
  const { t } = useTranslation();
  const inFolder = view === 'directory';
  return (
    <div className="flex items-center gap-1 px-2 pb-2 shrink-0 text-xs min-w-0">
      {inFolder && (
        <IconButton name="Go up" tooltip={t('parentDirectory')} testId="file-tree-go-up" onClick={onGoUp}>
          <ArrowUp size={14} />
        </IconButton>
      )}
      <button
        type="button"
        data-testid="file-tree-this-pc-button"
        onClick={onThisPc}
        className={joinClassNames(
          'px-1.5 py-0.5 rounded-md shrink-0 hover:bg-muted',
          inFolder ? 'text-muted-foreground hover:text-foreground' : 'text-primary font-medium',
        )}
      >
        {t('thisPC')}
      </button>
      {inFolder && (
        <>
          <ChevronRight size={12} className="shrink-0 text-muted-foreground" />
          <span data-testid="file-tree-path" title={currentDir} className="truncate text-foreground">
            {shortenPath(currentDir)}
          </span>
        </>
      )}
    </div>
  );
}
