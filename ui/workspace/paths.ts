import { isWindowsPath, lastSeparatorIndex, pathSeparator, type PathSeparator } from '../lib/paths';

// Path rules of the file browser, over the separators of lib/paths.

export { pathSeparator };

// The names along the path; repeated, leading and trailing separators give no
// empty pieces.
export function pathPieces(path: string): string[] {
  return path.split(pathSeparator(path)).filter((piece) => piece !== '');
}

const bareDrive = /^[A-Za-z]:$/;

// How the path's root is spelled in front of its pieces, and how many pieces
// a parent must keep. A network share ("\\server\share") is a root of two
// pieces; a path that begins with one separator hangs from the root of its
// file system, which is itself a parent; otherwise a parent needs a piece.
function pathRoot(path: string, separator: PathSeparator): { prefix: string; keep: number } {
  if (separator === '\\' && path.startsWith('\\\\')) return { prefix: '\\\\', keep: 2 };
  if (path.startsWith(separator)) return { prefix: separator, keep: 0 };
  return { prefix: '', keep: 1 };
}

// The folder above `path`, or null when nothing lies above it that the
// browser can list (a root, a relative path of one piece, "."). An absolute
// path stays absolute: /home/me gives /home, /home gives /, C:\Users gives
// C:\ and \\server\share\dir gives \\server\share.
export function parentFolder(path: string): string | null {
  const separator = pathSeparator(path);
  const pieces = pathPieces(path);
  const root = pathRoot(path, separator);
  if (pieces.length <= root.keep) return null;
  const parent = root.prefix + pieces.slice(0, -1).join(separator);
  // "C:" alone names the drive's current folder; its root needs the separator.
  return bareDrive.test(parent) ? parent + separator : parent;
}

// The folder holding a listed entry: its path before the last separator. An
// entry right below a root keeps the root's separator ("/notes.md" lies in
// "/", "C:\notes.md" in "C:\", not in a working folder); a path without a
// separator lies in the working folder, spelled "".
export function entryFolder(path: string): string {
  const cut = lastSeparatorIndex(path);
  if (cut < 0) return '';
  const folder = path.slice(0, cut);
  return folder === '' || bareDrive.test(folder) ? path.slice(0, cut + 1) : folder;
}

// `name` inside `folder`, written with `separator` (the one of the path the
// folder came from) and without doubling a separator the folder ends with
// (a "\" that ends a Linux folder's path is the end of its name, as in
// "odd\", and gets a separator after it).
export function childPath(folder: string, name: string, separator: PathSeparator): string {
  if (folder === '') return name;
  if (folder.endsWith('/') || (isWindowsPath(folder) && folder.endsWith('\\'))) return folder + name;
  return folder + separator + name;
}

// Whether a typed name names something directly inside its folder: a
// separator of either kind, "." or ".." would lead out of it (or to the
// folder itself).
export function isPlainName(name: string): boolean {
  return name !== '.' && name !== '..' && !name.includes('/') && !name.includes('\\');
}

// Why a name that is not plain is refused.
export function invalidNameText(name: string): string {
  return `Invalid name "${name}": a name must not contain "/" or "\\" and must not be "." or ".."`;
}

// The path bar's text: long paths keep their first piece and their last two,
// so both the drive and the folder shown stay readable in a narrow panel.
export function shortenPath(path: string): string {
  const separator = pathSeparator(path);
  const pieces = pathPieces(path);
  if (pieces.length <= 3) return path;
  return [pieces[0], '...', ...pieces.slice(-2)].join(separator);
}
