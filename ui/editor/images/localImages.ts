import { invoke } from '../../lib/invoke';
import { lastSeparatorIndex } from '../../lib/paths';
import { useAppStore } from '../../store/useAppStore';
import { isUntitled } from '../document/documentState';

// The app's origin serves image files of the allowed folders here, the
// file's path percent-encoded after it as one piece, so that the address's
// own "." and ".." rules never apply to it. A relative path, as the native
// side gives the folder the program started in ("./notes"), is read there.
const localFileBase = 'norvane://localhost/local-file';

const hasScheme = /^[A-Za-z][A-Za-z0-9+.-]*:/;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The folder an image link of the open document is read from: the
// document's own, or the current folder for a document not yet saved.
export function documentFolder(activeFile: string | null, currentDir: string): string {
  if (activeFile === null || isUntitled(activeFile)) return currentDir;
  const end = lastSeparatorIndex(activeFile);
  return end <= 0 ? '/' : activeFile.slice(0, end);
}

// The address that shows the local file an image link names, or null for a
// link that is not a local path (the web, data:, the app's own addresses).
// The link is read as Markdown writes it: relative to `folder`, with its
// "%20"-style escapes; a query or fragment is dropped.
export function localImageAddress(src: string, folder: string): string | null {
  const link = src.trim().replace(/[?#].*$/, '');
  if (link === '' || hasScheme.test(link) || link.startsWith('//')) return null;
  const path = decoded(link);
  if (folder === '' && !path.startsWith('/')) return null;
  const file = path.startsWith('/') ? path : `${folder.replace(/\/+$/, '')}/${path}`;
  return `${localFileBase}/${encodeURIComponent(file)}`;
}

// The native side shows images of the current folder and the open
// document's folder only; it is told them before an image asks.
let allowedFolders = '';
let foldersAllowed: Promise<unknown> = Promise.resolve();

function allowFolders(folder: string): Promise<unknown> {
  const { currentDir } = useAppStore.getState();
  const folders = [...new Set([currentDir, folder])].filter((path) => path !== '');
  const key = JSON.stringify(folders);
  if (key !== allowedFolders) {
    allowedFolders = key;
    foldersAllowed = invoke('plugin:fs|allow_image_folders', { folders }).catch((reason: unknown) =>
      console.error('Failed to allow image folders:', reason),
    );
  }
  return foldersAllowed;
}

// Points the images under `root` that name local files at their address;
// only the shown element changes, the document's text keeps its link.
export function showLocalImages(root: ParentNode, folder: string): void {
  for (const image of root.querySelectorAll('img')) showLocalImage(image, folder);
}

export function showLocalImage(image: HTMLImageElement, folder: string): void {
  const address = localImageAddress(image.getAttribute('src') ?? '', folder);
  if (address === null) return;
  // Until the folders are allowed the link would load the app's own page.
  image.removeAttribute('src');
  void foldersAllowed.then(() => allowFolders(folder)).then(() => image.setAttribute('src', address));
}

// The open document's folder, for the editors' images.
export function useDocumentFolder(): string {
  return useAppStore((state) => documentFolder(state.activeFile, state.currentDir));
}
