import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../lib/invoke';
import { indexFiles, openableFiles, type IndexedFile } from './quickOpenRules';
import type { DirectoryEntry } from './workspaceRecords';

export interface QuickOpenFiles {
  files: IndexedFile[];
  loading: boolean;
  load: (folder: string) => Promise<void>;
}

// The files below a folder, listed anew on every call of `load`. A failed
// listing (one unreadable folder anywhere below fails it) and an empty
// folder text give no files. A listing that lands after a newer one was
// started is dropped, so an old folder's files never replace a new one's;
// a listing still under way when the overlay closes lands all the same.
export function useQuickOpenFiles(): QuickOpenFiles {
  const [files, setFiles] = useState<IndexedFile[]>([]);
  const [loading, setLoading] = useState(false);
  const latestLoad = useRef(0);

  const load = useCallback(async (folder: string) => {
    const load = ++latestLoad.current;
    if (folder === '') {
      setFiles([]);
      setLoading(false);
      return;
    }
    setLoading(true);
    let listed: IndexedFile[];
    try {
      listed = indexFiles(openableFiles(await invoke<DirectoryEntry[]>('list_directory_recursive', { path: folder })));
    } catch {
      listed = [];
    }
    if (load !== latestLoad.current) return;
    setFiles(listed);
    setLoading(false);
  }, []);

  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  return { files, loading, load };
}
