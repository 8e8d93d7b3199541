// The text a tab shows for a path or an untitled name: its last segment. A
// path holding a backslash is split at backslashes only, any other at slashes;
// a path that ends in its separator shows whole.
export function tabLabel(path: string): string {
  const separator = path.includes('\\') ? '\\' : '/';
  const lastSegment = path.slice(path.lastIndexOf(separator) + 1);
  return lastSegment === '' ? path : lastSegment;
}
