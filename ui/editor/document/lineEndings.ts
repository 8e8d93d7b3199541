// A document keeps the line endings it was read with. The editors, the host
// and the counts work on text whose lines end in "\n" alone; only reading
// from and writing to disk see the file's own form. As in CommonMark (and in
// both editors), "\r\n", a lone "\r" and "\n" each end a line; the first one
// in the file decides the form, and the whole file is written in it, so a
// file of mixed endings comes out uniform. Because the counts see the
// editors' text, a line counts once whatever ends it and no "\r" counts as a
// character.

export type LineEnding = '\n' | '\r\n' | '\r';

const anyLineEnding = /\r\n|\r|\n/g;

// The form of the first line ending in `text`; "\n" when it has none.
export function lineEndingOf(text: string): LineEnding {
  const first = /\r\n|\r|\n/.exec(text);
  return first === null ? '\n' : (first[0] as LineEnding);
}

// The text with every line ending as "\n". A text without "\r" is that
// already: a long document is not copied on every save for nothing.
export function editorText(text: string): string {
  return text.includes('\r') ? text.replace(anyLineEnding, '\n') : text;
}

// The text with every line ending in the form `ending`.
export function textWithLineEnding(text: string, ending: LineEnding): string {
  return ending === '\n' ? editorText(text) : text.replace(anyLineEnding, ending);
}
