import { isAbsolutePath, pathSeparator } from './paths';

declare global {
  interface Window {
    // Set by the shell before the page loads; absent when the program's
    // working folder could not be read.
    __norvaneWorkingFolder?: string;
  }
}

// `path` from the root: as it is when it is absolute already, else joined
// to the program's working folder, which it is relative to ("./" pieces
// dropped). Null when it is relative and the working folder is not known.
export function absoluteForm(path: string): string | null {
  if (isAbsolutePath(path)) return path;
  const folder = globalThis.window?.__norvaneWorkingFolder;
  if (folder === undefined || !isAbsolutePath(folder)) return null;
  const separator = pathSeparator(folder);
  const pieces = path.split(pathSeparator(path)).filter((piece) => piece !== '' && piece !== '.');
  return [folder.endsWith(separator) ? folder.slice(0, -1) : folder, ...pieces].join(separator);
}
