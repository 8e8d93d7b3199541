import { pathSeparator } from '../../lib/paths';

// Names and links of images pasted or dropped into a document.

export const imageExtensions = ['png', 'jpg', 'jpeg', 'gif', 'webp', 'svg', 'bmp', 'ico'] as const;

const extensionOfType: Record<string, string> = {
  'image/png': 'png',
  'image/jpeg': 'jpg',
  'image/gif': 'gif',
  'image/webp': 'webp',
  'image/svg+xml': 'svg',
  'image/bmp': 'bmp',
};

// The name's own ending when it is an image extension, else the one of the
// type, else "png".
export function imageExtension(type: string, name?: string): string {
  if (name !== undefined) {
    const ending = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
    if ((imageExtensions as readonly string[]).includes(ending)) return ending;
  }
  return extensionOfType[type] ?? 'png';
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

// "image-" and the local time to the second. Two images saved within one
// second get the same name here; the native side then picks the next free one.
export function imageFileName(extension: string, now = new Date()): string {
  const stamp =
    String(now.getFullYear()).padStart(4, '0') +
    [now.getMonth() + 1, now.getDate(), now.getHours(), now.getMinutes(), now.getSeconds()].map(twoDigits).join('');
  return `image-${stamp}.${extension}`;
}

// The file's name without its last extension, or "image" when that is empty.
export function originalName(name: string): string {
  return name.replace(/\.[^.]*$/, '') || 'image';
}

// Where the image is saved: the ".assets" folder of the current folder.
export function imageSavePath(currentDir: string, fileName: string): string {
  if (currentDir === '') return `.assets/${fileName}`;
  const sep = currentDir.includes('\\') ? '\\' : '/';
  return `${currentDir}${sep}.assets${sep}${fileName}`;
}

export function isImageFile(file: File): boolean {
  if (file.type.startsWith('image/')) return true;
  const name = file.name.toLowerCase();
  return imageExtensions.some((extension) => name.endsWith(`.${extension}`));
}

const imageAddressEnding = /\.(png|jpe?g|gif|webp|svg|bmp|ico)(\?.*)?$/i;

// The image addresses of a pasted address list, in order: comment lines
// dropped, each line trimmed, only those that end in an image extension
// (a query may follow).
export function imageAddresses(list: string): string[] {
  return list
    .split(/\r?\n/)
    .filter((line) => !line.startsWith('#'))
    .map((line) => line.trim())
    .filter((line) => line !== '' && imageAddressEnding.test(line));
}

// A path's pieces without empty and "." pieces; null for a piece ".." that
// would need the file system to resolve.
function pieces(path: string, sep: string): string[] | null {
  const parts = path.split(sep).filter((part) => part !== '' && part !== '.');
  return parts.includes('..') ? null : parts;
}

const isAbsolute = (path: string) => path.startsWith('/') || /^[A-Za-z]:/.test(path) || path.startsWith('\\');

// The link to the saved image as written into the document: the saved path in
// absolute mode; else the image's path seen from the document's own folder,
// with "/" (".assets/<name>" for a document directly in the current folder or
// one not saved yet).
export function imageLink(savedPath: string, documentPath: string | null, mode: 'relative' | 'absolute'): string {
  if (mode === 'absolute') return savedPath;
  const sep = pathSeparator(savedPath);
  const saved = pieces(savedPath, sep);
  const fileName = saved?.at(-1) ?? savedPath;
  const fallback = `.assets/${fileName}`;
  if (documentPath === null || saved === null || isAbsolute(savedPath) !== isAbsolute(documentPath)) return fallback;
  const folder = pieces(documentPath, sep)?.slice(0, -1);
  if (!folder) return fallback;
  let common = 0;
  while (common < folder.length && common < saved.length - 1 && folder[common] === saved[common]) common += 1;
  return [...folder.slice(common).map(() => '..'), ...saved.slice(common)].join('/');
}
