import type { DirectoryEntry } from './workspaceRecords';

// Quick open's rules, apart from its view: which files it offers, how a
// query ranks them, the folder line under a name and its shortcut.

export interface OpenableFile {
  path: string;
  name: string;
}

export interface RankedFile extends OpenableFile {
  score: number;
}

export const shownLimit = 30;

// Every file whose own name does not begin with "." (files inside hidden
// folders stay in), in the listing's order. Folders, links and junctions
// are not files.
export function openableFiles(listing: DirectoryEntry[]): OpenableFile[] {
  const files: OpenableFile[] = [];
  for (const entry of listing) {
    if (entry.is_file && !entry.name.startsWith('.')) files.push({ path: entry.path, name: entry.name });
  }
  return files;
}

// Both texts lower-cased already. An exact name beats a prefix, a prefix a
// contained run, and a run a scattered match; a scattered match earns more
// for letters that follow one another.
function lowerScore(q: string, n: string): number | null {
  if (n === q) return 1000;
  if (n.startsWith(q)) return 500 - (n.length - q.length);
  const at = n.indexOf(q);
  if (at >= 0) return 200 - at;
  // Each letter of the query matches its first occurrence after the letter
  // before; the search for it is left to the engine's own scan.
  let score = 0;
  let last = -1;
  let run = 0;
  for (let i = 0; i < q.length; i++) {
    const j = n.indexOf(q[i], last + 1);
    if (j < 0) return null;
    score += run > 0 ? run * 5 : 1;
    if (last === j - 1) {
      run += 1;
      score += 10;
    } else {
      run = 1;
    }
    last = j;
  }
  return score - 0.1 * (n.length - q.length);
}

// How well `name` answers `query`, letter case ignored; null when the
// query's letters do not all occur in the name in order.
export function fuzzyScore(query: string, name: string): number | null {
  if (query === '') return 0;
  return lowerScore(query.toLowerCase(), name.toLowerCase());
}

// A file with its name lower-cased once per listing rather than once per
// key press.
export interface IndexedFile extends OpenableFile {
  lowerName: string;
}

export function indexFiles(files: OpenableFile[]): IndexedFile[] {
  return files.map((file) => ({ ...file, lowerName: file.name.toLowerCase() }));
}

// Puts `file` into `best`, kept sorted by score, greatest first, and at most
// `shownLimit` long; a file never passes an earlier one of equal score, so
// the listing's order holds among equals.
function keepBest(best: RankedFile[], file: RankedFile): void {
  if (best.length === shownLimit && file.score <= best[shownLimit - 1].score) return;
  let at = best.length;
  while (at > 0 && best[at - 1].score < file.score) at--;
  best.splice(at, 0, file);
  if (best.length > shownLimit) best.pop();
}

// The results for a query: with a blank query the first files as listed;
// otherwise the best-scoring files for the query as typed, blanks included.
export function rankFiles(files: IndexedFile[], query: string): RankedFile[] {
  if (query.trim() === '') {
    return files.slice(0, shownLimit).map(({ path, name }) => ({ path, name, score: 0 }));
  }
  const q = query.toLowerCase();
  const best: RankedFile[] = [];
  for (const file of files) {
    const score = lowerScore(q, file.lowerName);
    if (score !== null) keepBest(best, { path: file.path, name: file.name, score });
  }
  return best;
}

const folderTextLimit = 40;

// The folder line of a result: its path up to the last separator of either
// kind; a long one keeps its end, where the nearest folders are.
export function resultFolder(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const folder = cut < 0 ? '' : path.slice(0, cut);
  if (folder.length <= folderTextLimit) return folder;
  return '...' + folder.slice(folder.length - (folderTextLimit - 3));
}

export type ShortcutKeys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

// Mod+P or Mod+E without Shift, the letter in lower case only; Mod is Meta
// on a Mac, else Ctrl.
export function isQuickOpenShortcut(keys: ShortcutKeys, platform: string): boolean {
  const mod = platform.includes('Mac') ? keys.metaKey : keys.ctrlKey;
  return mod && !keys.shiftKey && (keys.key === 'p' || keys.key === 'e');
}

// Where the arrow keys move the selection: down stops at the last result,
// up at the first.
export function movedSelection(selected: number, key: 'ArrowDown' | 'ArrowUp', resultCount: number): number {
  return key === 'ArrowDown' ? Math.min(selected + 1, resultCount - 1) : Math.max(selected - 1, 0);
}
