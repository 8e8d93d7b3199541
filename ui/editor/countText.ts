export interface TextCounts {
  lines: number;
  chars: number;
}

// The counts the status bar shows for a document. A file that ends with a line
// break does not start one more line, so one trailing "\n" is left out; only
// "\n" ends a line, so the "\r" of a "\r\n" ending stays and counts as a
// character. Characters are UTF-16 code units, as the editors measure them.
export function countText(text: string): TextCounts {
  const rest = text.endsWith('\n') ? text.slice(0, -1) : text;
  return { lines: rest === '' ? 0 : rest.split('\n').length, chars: rest.length };
}
