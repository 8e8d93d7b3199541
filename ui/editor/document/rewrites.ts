import { contentDigest } from '../../lib/contentDigest';
import { invoke } from '../../lib/invoke';
import { useAppStore } from '../../store/useAppStore';
import { editorText } from './lineEndings';
import { diskDigests, heldEdits, savedTexts, textFromDisk, unshownChanges } from './pathRecords';
import { inTurn } from './saveQueue';
import { currentDocument, flushEditorChanges, getDocumentText, isUntitled } from './shownDocument';

// Files rewritten by a command of the program's own (a replace in files)
// while documents of them are open.

// A change of a text that runs elsewhere (a replace in files changes the
// editor's text with the same matcher as the files).
export type TextChange = (text: string) => Promise<string>;

// What the user's text of `path` becomes when the file is rewritten from
// `before` to `after` by `change`. Without edits of its own the shown text
// becomes the file's new text; an edit not on disk yet takes the same change
// and stays unsaved, so it is neither lost nor written by the rewrite. What
// is recorded as on disk follows the file only while the file still held
// what was last read or written: otherwise another program changed it too,
// and the next save asks.
async function followRewrite(path: string, before: string, after: string, change: TextChange): Promise<void> {
  const recorded = savedTexts.get(path);
  const fileWasKnown = recorded !== undefined && diskDigests.get(path) === contentDigest(before);
  if (fileWasKnown) {
    savedTexts.set(path, textFromDisk(path, after));
    diskDigests.set(path, contentDigest(after));
  }
  const held = heldEdits.get(path);
  if (held !== undefined) heldEdits.set(path, await change(held));
  // The change is worked out while the user may go on typing: it is made
  // again until the text it started from is still the shown one.
  for (;;) {
    const shown = currentDocument();
    if (shown === null || shown.untitled || shown.path !== path) {
      noteUnshownChange(path, held ?? (fileWasKnown ? recorded : undefined), heldEdits.get(path) ?? savedTexts.get(path));
      return;
    }
    flushEditorChanges();
    const text = getDocumentText();
    const replaced = fileWasKnown && text === recorded ? editorText(after) : await change(text);
    flushEditorChanges();
    if (getDocumentText() !== text || currentDocument()?.path !== path) continue;
    if (replaced !== text) window.dispatchEvent(new CustomEvent('document:replace', { detail: { path, text: replaced } }));
    return;
  }
}

// The document of `path`, not shown, went from `from` to `to`. Without a
// known text before (the file was changed by another program too) there is
// no step to take back.
function noteUnshownChange(path: string, from: string | undefined, to: string | undefined): void {
  if (from === undefined || to === undefined || from === to) return;
  const earlier = unshownChanges.get(path);
  unshownChanges.set(path, earlier?.at(-1) === from ? [...earlier, to] : [from, to]);
}

// The texts the document of `path` showed before the changes the program made
// while it was not shown, oldest first, for the editor about to show `text`:
// answered once, and only while `text` is what the last change made.
export function takeUnshownChanges(path: string, text: string): string[] | undefined {
  const changes = unshownChanges.get(path);
  unshownChanges.delete(path);
  return changes?.at(-1) === text ? changes.slice(0, -1) : undefined;
}

async function readTextOrNull(path: string): Promise<string | null> {
  try {
    return await invoke<string>('read_file', { path });
  } catch {
    return null;
  }
}

// Rewrites files through `rewrite`, in turn with the saves, so no save reads
// or writes a document's file meanwhile. Every named document open in a tab
// (or holding an edit) whose file the rewrite changed follows it
// (followRewrite), `change` making the same change to its text.
export function rewriteFiles<T>(rewrite: () => Promise<T>, change: TextChange): Promise<T> {
  return inTurn(async () => {
    const open = useAppStore.getState().openFiles.filter((path) => !isUntitled(path));
    const paths = [...new Set([...open, ...heldEdits.keys()])];
    const before = await Promise.all(paths.map(readTextOrNull));
    const outcome = await rewrite();
    for (const [index, path] of paths.entries()) {
      const old = before[index];
      const after = old === null ? null : await readTextOrNull(path);
      if (old !== null && after !== null && after !== old) await followRewrite(path, old, after, change);
    }
    return outcome;
  });
}
