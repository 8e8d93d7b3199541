// File names for exported pages.

const markdownEnding = /\.(?:md|markdown|mdx)$/i;
const pageEnding = /\.html?$/i;

// The document's name without its Markdown ending: the last piece after
// every "\" and "/", or "export" when the path ends in a separator.
export function exportBaseName(filePath: string): string {
  const pieces = filePath.split(/[\\/]/);
  const name = pieces[pieces.length - 1] || 'export';
  return name.replace(markdownEnding, '');
}

export function exportDefaultPath(filePath: string, extension: string): string {
  return `${exportBaseName(filePath)}.${extension}`;
}

// A name typed without an ending gets the page's, so the saved page opens
// in a browser; a name that already has it stays as chosen.
export function withPageEnding(chosenPath: string): string {
  const pieces = chosenPath.split('/');
  return pageEnding.test(pieces[pieces.length - 1]) ? chosenPath : `${chosenPath}.html`;
}

// The text of a failed call: the reason itself when it is a text, else its
// message when that says something, else the reason as JSON.
export function failureMessage(reason: unknown): string {
  if (typeof reason === 'string') return reason;
  if (typeof reason === 'object' && reason !== null && 'message' in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === 'string' && message !== '') return message;
  }
  return JSON.stringify(reason) ?? String(reason);
}
