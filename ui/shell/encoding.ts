// The encodings a document can be read again with, in menu order.
export const encodingChoices = ['UTF-8', 'GBK', 'GB2312', 'Shift_JIS', 'ISO-8859-1', 'Windows-1252', 'Big5'] as const;

const defaultEncoding = 'UTF-8';

export interface EncodingChange {
  path: string;
  encoding: string;
}

// The encoding remembered for the active document, or UTF-8 when there is no
// active document or nothing is remembered for it. Only the map's own entries
// count, so a path such as "constructor" does not pick up an inherited member.
export function shownEncoding(fileEncodings: Record<string, string>, activeFile: string | null): string {
  if (activeFile === null || !Object.hasOwn(fileEncodings, activeFile)) return defaultEncoding;
  return fileEncodings[activeFile];
}

// Asks the editor to read the document at `path` again with `encoding`.
export function sendEncodingChange(change: EncodingChange): void {
  window.dispatchEvent(new CustomEvent<EncodingChange>('encoding:change', { detail: change }));
}
