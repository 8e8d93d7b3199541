export interface TextCounts {
  lines: number;
  chars: number;
}

// The counts the status bar shows for a document. A file that ends with a line
// break does not start one more line, so one trailing "\n" is left out; only
// "\n" ends a line, so the "\r" of a "\r\n" ending stays and counts as a
// character. Characters are UTF-16 code units, as the editors measure them.
// The line breaks are counted where they are, without cutting the text into
// lines: the count runs after every reported edit of long documents too.
export function countText(text: string): TextCounts {
  const chars = text.endsWith('\n') ? text.length - 1 : text.length;
  if (chars === 0) return { lines: 0, chars };
  let lines = 1;
  for (let at = text.indexOf('\n'); at !== -1 && at < chars; at = text.indexOf('\n', at + 1)) lines += 1;
  return { lines, chars };
}
