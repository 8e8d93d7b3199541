// How the interface reads a path's separators. Paths travel as text in the
// spelling the native side or a system dialog gave them. On Linux only "/"
// separates, and "\" is an ordinary character of a name ("back\slash.md");
// "\" separates only in a path that is a Windows path by its start.

export type PathSeparator = '\\' | '/';

// A drive ("C:", "C:\…", "C:/…"), a path from the root of the current drive
// or a network share ("\…", "\\server\share"), or a relative path that says
// so with a backslash (".\…", "..\…"). A path from the native side on Linux
// is absolute or begins with "./", so it never starts like these.
const windowsStart = /^(?:[A-Za-z]:|\.{0,2}\\)/;

export function isWindowsPath(path: string): boolean {
  return windowsStart.test(path);
}

// The separator to split `path` at and to join its pieces with: "\" in a
// Windows path holding one, else "/" (a Windows path written with "/" only,
// like "C:/docs", keeps its slashes).
export function pathSeparator(path: string): PathSeparator {
  return isWindowsPath(path) && path.includes('\\') ? '\\' : '/';
}

// Where the last piece of `path` begins, less one: the index of its last
// separator, or -1 when it has none.
export function lastSeparatorIndex(path: string): number {
  return path.lastIndexOf(pathSeparator(path));
}

// A path from a root: "/…" on Linux, or a Windows path from a drive's root
// ("C:\…", "C:/…") or a network share ("\\server\…").
const absoluteStart = /^(?:\/|[A-Za-z]:[\\/]|\\\\)/;

export function isAbsolutePath(path: string): boolean {
  return absoluteStart.test(path);
}
