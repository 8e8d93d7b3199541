import { lastSeparatorIndex } from '../lib/paths';

// The folder that becomes the current folder when the file named on the
// command line opens: the path up to its last separator (lib/paths decides
// which separator counts), else ".". An empty folder, or one equal to the
// path itself, changes nothing: null.
export function pendingFileFolder(path: string): string | null {
  const cut = lastSeparatorIndex(path);
  const folder = cut === -1 ? '.' : path.slice(0, cut);
  return folder !== '' && folder !== path ? folder : null;
}
