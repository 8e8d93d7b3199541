import { lastSeparatorIndex } from '../lib/paths';

// The text a tab shows for a path or an untitled name: its last segment
// (lib/paths decides which separator counts); a path that ends in its
// separator shows whole.
export function tabLabel(path: string): string {
  const lastSegment = path.slice(lastSeparatorIndex(path) + 1);
  return lastSegment === '' ? path : lastSegment;
}
