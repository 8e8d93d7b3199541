import { pathSeparator } from './paths';

// Which paths a rename or a deletion on disk reaches: the path itself and
// everything below it, split as `pathSeparator` says. On Linux a "\" is part
// of a name, so "/a\b" reaches neither "/a\b\c" nor "/a".

// `path` equals `root` or lies below it.
export function isAtOrUnder(path: string, root: string): boolean {
  if (path === root) return true;
  const separator = pathSeparator(root);
  const prefix = root.endsWith(separator) ? root : root + separator;
  return path.startsWith(prefix);
}

// Where `path` lies once `oldRoot` has become `newRoot`; a path outside
// `oldRoot` stays as it is.
export function movedPath(path: string, oldRoot: string, newRoot: string): string {
  return isAtOrUnder(path, oldRoot) ? newRoot + path.slice(oldRoot.length) : path;
}
