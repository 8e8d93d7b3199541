import { rewriteFiles, type TextChange } from '../editor/document/documentState';
import { invoke } from '../lib/invoke';
import type { SearchModes } from './searchPatterns';

// The search as the native side reads it, for searching and replacing alike:
// both find exactly the same matches.
export interface SearchArgument {
  query: string;
  root_path: string;
  case_sensitive: boolean;
  whole_word: boolean;
  regex: boolean;
}

// A file the core passed by or could not change, and why.
export interface FileProblem {
  path: string;
  error: string;
}

export interface ReplaceOutcome {
  // The files whose text changes (or would) and the matches in them.
  files: number;
  matches: number;
  // The pattern matches empty text: nothing is replaced.
  emptyMatch: boolean;
  failures: FileProblem[];
}

export function searchArgument(query: string, folder: string, { caseSensitive, wholeWord, regex }: SearchModes): SearchArgument {
  return { query, root_path: folder, case_sensitive: caseSensitive, whole_word: wholeWord && !regex, regex };
}

// Only the file `path` when given, else every file of the searched folder.
function replaceArgs(search: SearchArgument, replacement: string, path: string | null) {
  return path === null ? { search, replacement } : { search, replacement, path };
}

// What a replace would change, writing nothing.
export function planReplace(search: SearchArgument, replacement: string, path: string | null): Promise<ReplaceOutcome> {
  return invoke<ReplaceOutcome>('plan_replace', replaceArgs(search, replacement, path));
}

// Replaces on disk; the open documents whose files change take the same
// change into their editors, where it can be undone.
export function replaceInFiles(search: SearchArgument, replacement: string, path: string | null): Promise<ReplaceOutcome> {
  const change: TextChange = async (text) =>
    (await invoke<{ text: string }>('replace_in_text', { search, replacement, text })).text;
  return rewriteFiles(() => invoke<ReplaceOutcome>('replace_in_files', replaceArgs(search, replacement, path)), change);
}
