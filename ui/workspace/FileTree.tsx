import { useCallback, useRef, useState, type MouseEvent } from 'react';
import { openForTyping } from '../editor/document/documentState';
import { useTranslation, type TranslateFn } from '../i18n';
import { useAppStore } from '../store/useAppStore';
import { createFile, createFolder, deleteEntry, pickDocument, pickFolder, renameEntry } from './browserActions';
import { FileTreeContextMenu, type MenuAction } from './FileTreeContextMenu';
import { PathBar, TitleRow } from './FileTreeHeader';
import { FolderView } from './FolderView';
import { parentFolder } from './paths';
import { ThisPcView } from './ThisPcView';
import { useBrowserListing, type BrowserView } from './useBrowserListing';
import type { DirectoryEntry } from './workspaceRecords';

interface MenuState {
  x: number;
  y: number;
  entry: DirectoryEntry;
}

// Runs a menu action; a change on disk reloads the folder view.
async function runMenuAction(action: MenuAction, entry: DirectoryEntry, t: TranslateFn, reload: () => void) {
  const act = { newFile: createFile, newFolder: createFolder, rename: renameEntry, delete: deleteEntry }[action];
  if (await act(entry, t)) reload();
}

function useNavigation() {
  const currentDir = useAppStore((state) => state.currentDir);
  const setCurrentDir = useAppStore((state) => state.setCurrentDir);
  const [view, setView] = useState<BrowserView>(() => (currentDir !== '' ? 'directory' : 'thispc'));
  const enterFolder = useCallback(
    (path: string) => {
      setCurrentDir(path);
      setView('directory');
    },
    [setCurrentDir],
  );
  // Above a root, or above a relative path of one piece, lies This PC.
  const navigateUp = () => {
    const parent = parentFolder(currentDir);
    if (parent === null) setView('thispc');
    else setCurrentDir(parent);
  };
  return { currentDir, view, enterFolder, navigateUp, showThisPc: () => setView('thispc') };
}

// The side panel's file browser: This PC (drives and the user's folders) or
// the current folder's sub-folders and documents, with a context menu to
// create, rename and delete, and the system's open dialogs.
export function FileTree() {
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
  const openFile = useAppStore((state) => state.openFile);
  const { currentDir, view, enterFolder, navigateUp, showThisPc } = useNavigation();
  const listing = useBrowserListing(view, currentDir);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const body = useRef<HTMLDivElement>(null);
  const closeMenu = useCallback(() => setMenu(null), []);

  const openEntry = (entry: DirectoryEntry) => (entry.is_dir ? enterFolder(entry.path) : openFile(entry.path));
  const openMenu = (event: MouseEvent, entry: DirectoryEntry) => {
    event.preventDefault();
    setMenu({ x: event.clientX, y: event.clientY, entry });
  };
  // A document chosen in the open dialog is opened for typing; one opened
  // from a row leaves the focus on the row.
  const openDocument = async () => {
    const path = await pickDocument(t);
    if (path !== null) openForTyping(path);
  };
  const openFolder = async () => {
    const path = await pickFolder(t);
    if (path !== null) enterFolder(path);
  };

  return (
    <div data-testid="file-tree" className="h-full flex flex-col min-h-0">
      <TitleRow onOpenFile={openDocument} onOpenFolder={openFolder} onRefresh={listing.reload} />
      <PathBar view={view} currentDir={currentDir} onGoUp={navigateUp} onThisPc={showThisPc} />
      <div ref={body} className="flex-1 overflow-y-auto sidebar-scrollbar px-1">
        {listing.loading ? (
          <div data-testid="file-tree-loading" className="px-3 py-4 text-sm text-muted-foreground">
            {t('loading')}
          </div>
        ) : view === 'thispc' ? (
          <ThisPcView drives={listing.drives} folders={listing.folders} onEnterFolder={enterFolder} />
        ) : (
          <FolderView
            entries={listing.entries}
            failure={listing.failure}
            activeFile={activeFile}
            scroller={body}
            onOpen={openEntry}
            onMenu={openMenu}
          />
        )}
      </div>
      {menu && view === 'directory' && (
        <FileTreeContextMenu
          x={menu.x}
          y={menu.y}
          onClose={closeMenu}
          onAction={(action) => void runMenuAction(action, menu.entry, t, listing.reloadFolderView)}
        />
      )}
    </div>
  );
}
