import { useCallback, useEffect, useRef, useState } from 'react';
import { invoke } from '../lib/invoke';
import { indexFiles, openableFiles, type IndexedFile } from './quickOpenRules';
import type { TreeListing } from './workspaceRecords';

export interface QuickOpenFiles {
  files: IndexedFile[];
  // Subfolders below that could not be read, and so offer nothing.
  skipped: number;
  loading: boolean;
  load: (folder: string) => Promise<void>;
}

interface Listed {
  files: IndexedFile[];
  skipped: number;
}

const nothingListed: Listed = { files: [], skipped: 0 };

// The files below a folder, listed anew on every call of `load`. A subfolder
// that cannot be read is gone past and counted; a folder that cannot be
// listed at all, and an empty folder text, give no files. A listing that
// lands after a newer one was started is dropped, so an old folder's files
// never replace a new one's; a listing still under way when the overlay
// closes lands all the same.
export function useQuickOpenFiles(): QuickOpenFiles {
  const [listed, setListed] = useState<Listed>(nothingListed);
  const [loading, setLoading] = useState(false);
  const latestLoad = useRef(0);

  const load = useCallback(async (folder: string) => {
    const load = ++latestLoad.current;
    if (folder === '') {
      setListed(nothingListed);
      setLoading(false);
      return;
    }
    setLoading(true);
    let found: Listed;
    try {
      const tree = await invoke<TreeListing>('list_directory_tree', { path: folder });
      found = { files: indexFiles(openableFiles(tree.entries)), skipped: tree.skipped };
    } catch {
      found = nothingListed;
    }
    if (load !== latestLoad.current) return;
    setListed(found);
    setLoading(false);
  }, []);

  useEffect(
    () => () => {
      latestLoad.current += 1;
    },
    [],
  );

  return { ...listed, loading, load };
}
