import { longestUnsplit } from './pieces/markdownPieces';

// The WYSIWYG editor builds each block whole and the web view lays it out
// whole, at some 40 ms a kilobyte for a long line, a long paragraph or a
// long code block alike: a one-line megabyte held the window for 43 seconds
// and larger ones never came. A block past this many characters (about the
// time a whole large document may take to open) sends its document to the
// source editor instead, which draws only what is on screen.
export const wysiwygBlockLimit = 32_000;

// The length of the block that keeps `text` out of the WYSIWYG editor, or
// null when every block of it is small enough.
export function blockTooLarge(text: string): number | null {
  if (text.length <= wysiwygBlockLimit) return null;
  const longest = longestUnsplit(text);
  return longest > wysiwygBlockLimit ? longest : null;
}
