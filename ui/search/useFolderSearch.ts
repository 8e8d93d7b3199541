import { type RefObject, useCallback, useEffect, useRef, useState } from 'react';
import { translateNow } from '../i18n';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { type SearchResult, useAppStore } from '../store/useAppStore';
import { type FileProblem, searchArgument } from './folderReplace';
import type { SearchModes } from './searchPatterns';

export interface FolderSearch {
  results: SearchResult[];
  searching: boolean;
  selected: number;
  setSelected: (update: (selected: number) => number) => void;
  // More files matched than the list holds.
  partial: boolean;
  // The files the search passed by without reading them (too large), and why.
  skipped: FileProblem[];
  // Why the last search gave nothing, shown to the user: the search's own
  // reason, so a pattern it refuses is never taken for one without matches.
  failure: string | null;
  runSearch: (text: string) => Promise<void>;
}

// The folder the search runs in: the current folder, or the working folder
// while none is chosen.
export function searchedFolder(): string {
  return useAppStore.getState().currentDir || '.';
}

function showResults(results: SearchResult[], set: (results: SearchResult[]) => void): void {
  set(results);
  useAppStore.getState().setSearchResults(results);
}

// Runs folder searches for the panel. The modes are read as each search
// starts. Only the answer of the latest search is shown: an earlier one that
// arrives later is dropped.
export function useFolderSearch(modes: RefObject<SearchModes>): FolderSearch {
  const [results, setResults] = useState<SearchResult[]>([]);
  const [searching, setSearching] = useState(false);
  const [selected, setSelectedIndex] = useState(-1);
  const [partial, setPartial] = useState(false);
  const [skipped, setSkipped] = useState<FileProblem[]>([]);
  const [failure, setFailure] = useState<string | null>(null);
  const latest = useRef(0);
  const prepared = useRef<Promise<unknown>>(Promise.resolve());

  // The search state is prepared before the first search, and the current
  // folder registered once per mount.
  useEffect(() => {
    prepared.current = invoke('ensure_search_index').catch(() => undefined);
    const folder = useAppStore.getState().currentDir;
    if (folder !== '' && folder !== '.') void invoke('rebuild_index', { rootPath: folder }).catch(() => undefined);
  }, []);

  const runSearch = useCallback(
    async (text: string) => {
      if (text.trim() === '') {
        // A search still under way is dropped with its answer.
        latest.current += 1;
        setSearching(false);
        showResults([], setResults);
        setPartial(false);
        setSkipped([]);
        setFailure(null);
        return;
      }
      const number = ++latest.current;
      setSearching(true);
      try {
        await prepared.current;
        const search = { ...searchArgument(text, searchedFolder(), modes.current), tell_partial: true };
        const found = await invoke<{ results: SearchResult[]; partial: boolean; skipped: FileProblem[] }>('search_files', { search });
        if (number !== latest.current) return;
        showResults(found.results, setResults);
        setPartial(found.partial);
        setSkipped(found.skipped);
        setSelectedIndex(-1);
        setFailure(null);
      } catch (reason) {
        if (number !== latest.current) return;
        showResults([], setResults);
        setPartial(false);
        setSkipped([]);
        setFailure(translateNow('searchFailed', { error: errorText(reason, String(reason)) }));
      } finally {
        if (number === latest.current) setSearching(false);
      }
    },
    [modes],
  );

  return { results, searching, selected, setSelected: setSelectedIndex, partial, skipped, failure, runSearch };
}
