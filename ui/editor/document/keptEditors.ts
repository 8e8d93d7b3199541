// The WYSIWYG editors kept alive per open document, so that showing a
// document again (another tab, or back from source mode) takes its editor,
// undo history and caret as they were instead of reading and laying out the
// whole text anew. A kept editor is shown again only while it holds exactly
// the document's current text; any other text gets a new editor. Only a few
// are kept: each holds the whole document tree and its layout.

export interface KeptEditor {
  // The React key of the editor: a new one for each editor created.
  key: number;
  // The text the editor was created with; it reads it only then.
  content: string;
  // The texts it takes as steps before `content` (EditorProps.history).
  history?: readonly string[];
  // The text it holds, as it last reported it (front matter included).
  text: string;
  // When it was last shown; the least recently shown go first.
  shownAt: number;
  // The place in the page it stays in for its whole life (see keptEditorSlots).
  slot: number;
}

// At most this many editors, the shown one included, and hidden ones only
// while all kept texts together stay within the size budget: three 1 MB
// documents fit.
export const keptEditorLimit = 3;
export const keptTextBudget = 3_200_000;

// Path → its kept editor. The document state moves and drops the entries of
// paths renamed or deleted on disk with its other records, so a renamed
// document keeps its editor.
export const keptEditors = new Map<string, KeptEditor>();

let lastKey = 0;
let showings = 0;

// The editor to show for `path` holding `text`: the kept one when it holds
// that text, else a new one in its place, given the texts `history` that
// came before. Asking again for the same text answers the same editor, so a
// render may ask as often as it runs.
export function keptEditorFor(path: string, text: string, history?: readonly string[]): KeptEditor {
  showings += 1;
  const kept = keptEditors.get(path);
  if (kept !== undefined && kept.text === text) {
    kept.shownAt = showings;
    return kept;
  }
  lastKey += 1;
  const created = { key: lastKey, content: text, history, text, shownAt: showings, slot: -1 };
  keptEditors.set(path, created);
  evictBeyondBounds(path);
  created.slot = freeSlot(created);
  return created;
}

// The first place that no other kept editor holds; the bounds leave one.
function freeSlot(editor: KeptEditor): number {
  const taken = new Set([...keptEditors.values()].filter((kept) => kept !== editor).map((kept) => kept.slot));
  let slot = 0;
  while (taken.has(slot)) slot += 1;
  return slot;
}

// The least recently shown editors go until the count and the text budget
// hold; the editor of `shownPath` always stays.
function evictBeyondBounds(shownPath: string): void {
  const hidden = [...keptEditors].filter(([path]) => path !== shownPath).sort(([, a], [, b]) => b.shownAt - a.shownAt);
  let size = keptEditors.get(shownPath)?.text.length ?? 0;
  let count = 1;
  for (const [path, editor] of hidden) {
    if (count < keptEditorLimit && size + editor.text.length <= keptTextBudget) {
      count += 1;
      size += editor.text.length;
    } else {
      keptEditors.delete(path);
    }
  }
}

// The editor of `key` reported `text`. A hidden editor reports only what it
// had not reported while shown; recorded, that text no longer matches the
// document's, so the editor is not shown again.
export function keptEditorChanged(key: number, text: string): void {
  for (const kept of keptEditors.values()) if (kept.key === key) kept.text = text;
}

// The editors of documents no longer open go at once.
export function dropClosedEditors(openPaths: readonly (string | null)[]): void {
  const open = new Set(openPaths);
  for (const path of [...keptEditors.keys()]) if (!open.has(path)) keptEditors.delete(path);
}

// The places of the page, one per editor that can be kept, and the editor
// each one holds (null while empty). The places stay in the page, empty or
// not, and an editor keeps its place while it lives: a box added beside
// laid-out editors, or taken away, or an editor moved, would make the web view
// lay out each 1 MB editor there anew, for about a second each, at every
// opening and closing of a document; an editor coming or going inside a place
// of its own is laid out alone.
export function keptEditorSlots(): (KeptEditor | null)[] {
  const slots: (KeptEditor | null)[] = Array.from({ length: keptEditorLimit }, () => null);
  for (const editor of keptEditors.values()) slots[editor.slot] = editor;
  return slots;
}
