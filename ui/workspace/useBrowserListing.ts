import { useCallback, useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import type { DirectoryEntry, DriveInfo, UserFolder } from './workspaceRecords';

export type BrowserView = 'thispc' | 'directory';

export interface BrowserListing {
  entries: DirectoryEntry[];
  // Why the folder view's folder could not be listed; null when it was.
  failure: string | null;
  drives: DriveInfo[];
  folders: UserFolder[];
  loading: boolean;
}

const documentEndings = ['.md', '.docx'];

// Folders, and the files the editor opens by their exact ending; links and
// junctions (neither flag set) and every other file stay out. The native
// order (folders first, then by name) is kept.
export function shownEntries(listing: DirectoryEntry[]): DirectoryEntry[] {
  return listing.filter(
    (entry) => entry.is_dir || (entry.is_file && documentEndings.some((ending) => entry.name.endsWith(ending))),
  );
}

// A failed load of This PC shows as empty lists; the browser reports
// nothing else.
async function fetchThisPc(): Promise<Pick<BrowserListing, 'drives' | 'folders'>> {
  try {
    const [drives, folders] = await Promise.all([
      invoke<DriveInfo[]>('get_drives'),
      invoke<UserFolder[]>('get_user_folders'),
    ]);
    return { drives, folders };
  } catch {
    return { drives: [], folders: [] };
  }
}

// A folder that cannot be listed (unreadable, gone, its path too long) is
// not shown as an empty one: the reason takes the place of the rows.
async function fetchEntries(path: string): Promise<Pick<BrowserListing, 'entries' | 'failure'>> {
  try {
    return { entries: shownEntries(await invoke<DirectoryEntry[]>('list_directory', { path })), failure: null };
  } catch (reason) {
    return { entries: [], failure: errorText(reason, String(reason)) };
  }
}

interface Shown {
  view: BrowserView;
  currentDir: string;
}

// The lists of the view shown, loaded on mount and whenever the view or the
// folder changes. Loads are not cancelled, so a slow one can finish after a
// newer one: only the latest load started may write the lists and clear the
// loading flag, else an old folder's rows would replace the new folder's.
// The browser's removal overtakes every load too.
export function useBrowserListing(view: BrowserView, currentDir: string) {
  const [listing, setListing] = useState<BrowserListing>({ entries: [], failure: null, drives: [], folders: [], loading: true });
  const latestLoad = useRef(0);
  const shown = useRef<Shown>({ view, currentDir });

  const load = useCallback(async ({ view: loadedView, currentDir: folder }: Shown) => {
    const load = ++latestLoad.current;
    setListing((previous) => ({ ...previous, loading: true }));
    const lists = loadedView === 'thispc' ? await fetchThisPc() : await fetchEntries(folder);
    if (load !== latestLoad.current) return;
    setListing((previous) => ({ ...previous, ...lists, loading: false }));
  }, []);

  useEffect(() => {
    shown.current = { view, currentDir };
    void load(shown.current);
  }, [view, currentDir, load]);

  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  const reload = useCallback(() => void load(shown.current), [load]);
  // After a change made from the context menu: the folder view lists the
  // change; the This PC view, if shown by now, has nothing of it to show.
  const reloadFolderView = useCallback(() => {
    if (shown.current.view === 'directory') void load(shown.current);
  }, [load]);

  return { ...listing, reload, reloadFolderView };
}
