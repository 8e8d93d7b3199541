import { keptEditors } from './keptEditors';
import { editorText, type LineEnding, lineEndingOf, textWithLineEnding } from './lineEndings';

// What the document state remembers per document path. Nothing of it
// persists.

export const removedFile = Symbol('removed');

// Path → the text last read from or written to disk (with "\n" line
// endings, as the editors hold it); for an untitled name, the only place its
// text lives.
export const savedTexts = new Map<string, string>();

// Path → the edited text of a named document that is not shown and is not on
// disk: its save failed or was declined, or auto save is off. The host shows
// it from here when the document becomes active again instead of reading the
// file, and closing the window asks about it.
export const heldEdits = new Map<string, string>();

// Path → what the file held (its digest, or why it could not be read) when
// the user was last asked about a change made by another program, so an auto
// save asks once per change.
export const askedDiskStates = new Map<string, string | typeof removedFile>();

// Path → the texts a named document showed before the changes the program
// made to it while it was not shown (a replace in files), oldest first, then
// the text it became: the editor that shows it next starts from the first
// and takes each later one as one step of its history, so Ctrl+Z brings the
// text before each change back.
export const unshownChanges = new Map<string, string[]>();

// Path → the last save message of the document, with its colour class: the
// status bar shows the shown document's own, never another document's.
export const saveMessages = new Map<string, { text: string; colourClass: string }>();

// Path → the reason of its failed save, once reported; a failing auto save
// of the same document is reported once until a save of it succeeds.
export const reportedFailures = new Map<string, string>();

// Path → the line ending a named document was read with, where it is not
// "\n"; its writes put it back.
export const lineEndings = new Map<string, LineEnding>();

// Path → whether a save already asked about it: its text was read with
// characters that could not be decoded replaced by U+FFFD, so writing it
// back destroys the bytes the file holds there.
export const lossyReads = new Map<string, boolean>();

// Path → the digest of the bytes the file held when it was last read or
// written (contentDigest): a save writes over it without a question while
// the file still holds them.
export const diskDigests = new Map<string, string>();

// Path → for a named document's edit taken back from the journal (after a
// crash, or at a start) and not yet saved by the user: the digest of the
// file's bytes it was typed against, or null when the journal did not know
// them. No auto save writes it over the file, and its first save compares
// the file with those bytes, not with the ones a read finds now.
export const recoveredEdits = new Map<string, string | null>();

// Stands in `diskDigests` for bytes that are not known: it matches no file,
// so a save asks before it writes.
export const unknownDigest = '';

// Every record the document state keeps per document path. Renaming or
// deleting a path on disk moves or drops the entries at or under it in each
// (movePathRecords, dropPathRecords).
export const pathRecords: readonly Map<string, unknown>[] = [
  savedTexts,
  heldEdits,
  askedDiskStates,
  reportedFailures,
  saveMessages,
  lineEndings,
  lossyReads,
  diskDigests,
  recoveredEdits,
  unshownChanges,
  keptEditors,
];

// A named document's text as read from disk, turned into the text the
// editors hold; the file's line ending is kept for its writes.
export function textFromDisk(path: string, text: string): string {
  const ending = lineEndingOf(text);
  if (ending === '\n') lineEndings.delete(path);
  else lineEndings.set(path, ending);
  return editorText(text);
}

// What a read of a file found: whether its text lost bytes in decoding,
// and the digest of the bytes.
export interface ReadRecord {
  lossy: boolean;
  digest: string;
}

// Records what the read of `path` whose text the editors now hold found. A
// text taken back from the journal was typed against the bytes its entry
// names: those, not the ones read now, are what the file must still hold for
// a save to write over it without a question.
export function recordRead(path: string, { lossy, digest }: ReadRecord): void {
  if (lossy) lossyReads.set(path, false);
  else lossyReads.delete(path);
  const typedAgainst = recoveredEdits.get(path);
  diskDigests.set(path, typedAgainst === undefined ? digest : (typedAgainst ?? unknownDigest));
}

// The digest of the bytes the unsaved text of `path` was typed against, for
// the journal to keep with it; null when they are not known.
export function digestTypedAgainst(path: string): string | null {
  const recovered = recoveredEdits.get(path);
  if (recovered !== undefined) return recovered;
  const digest = diskDigests.get(path);
  return digest === undefined || digest === unknownDigest ? null : digest;
}

// The bytes' text a write of `text` to `path` puts on disk.
export function textForDisk(path: string, text: string): string {
  return textWithLineEnding(text, lineEndings.get(path) ?? '\n');
}
