// The folder that becomes the current folder when the file named on the
// command line opens: the path up to its last "\" when it has one (Windows
// paths), else up to its last "/", else ".". An empty folder, or one equal to
// the path itself, changes nothing: null.
export function pendingFileFolder(path: string): string | null {
  const separator = path.includes('\\') ? '\\' : '/';
  const cut = path.lastIndexOf(separator);
  const folder = cut === -1 ? '.' : path.slice(0, cut);
  return folder !== '' && folder !== path ? folder : null;
}
