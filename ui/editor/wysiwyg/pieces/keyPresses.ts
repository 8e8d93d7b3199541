import { TextSelection } from '@milkdown/kit/prose/state';
import type { EditorView } from '@milkdown/kit/prose/view';

// A key press as the editor's key bindings read it, kept to be pressed again
// later in the same editor.
export interface KeyPress {
  key: string;
  code: string;
  keyCode: number;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export function keyPressOf(event: KeyboardEvent): KeyPress {
  const { key, code, keyCode, ctrlKey, shiftKey, altKey, metaKey } = event;
  return { key, code, keyCode, ctrlKey, shiftKey, altKey, metaKey };
}

const noKey: KeyPress = { key: '', code: '', keyCode: 0, ctrlKey: false, shiftKey: false, altKey: false, metaKey: false };

// The keys of the edits the web view makes at the selection by itself.
const inputKeys: Record<string, Partial<KeyPress>> = {
  insertParagraph: { key: 'Enter', keyCode: 13 },
  insertLineBreak: { key: 'Enter', keyCode: 13, shiftKey: true },
  deleteContentBackward: { key: 'Backspace', keyCode: 8 },
  deleteContentForward: { key: 'Delete', keyCode: 46 },
  deleteWordBackward: { key: 'Backspace', keyCode: 8, ctrlKey: true },
  deleteWordForward: { key: 'Delete', keyCode: 46, ctrlKey: true },
};

// The keys that make the edit an input event announces: the web view types
// at the page's selection whatever element has the focus, so a key pressed
// while a button holds the focus still edits the editor holding the caret,
// which then sees the edit but not the key. Each character typed is one key;
// none for an edit no key makes.
export function keyPressesOfInput(inputType: string, data: string | null): KeyPress[] {
  if (inputType === 'insertText') return [...(data ?? '')].map((character) => ({ ...noKey, key: character }));
  const known = inputKeys[inputType];
  return known ? [{ ...noKey, ...known }] : [];
}

const withCommand = (press: KeyPress) => press.ctrlKey || press.metaKey || press.altKey;

// The character a key types in the web view: one character, with no
// modifier but Shift.
function typedCharacter(press: KeyPress): string | null {
  return !withCommand(press) && [...press.key].length === 1 ? press.key : null;
}

// Whether the key changes the text wherever the caret is: a character, a new
// line or a deletion. Other keys change it only where a key binding of the
// editor or the web view makes them.
export function typesText(press: KeyPress): boolean {
  return typedCharacter(press) !== null || (!withCommand(press) && ['Enter', 'Backspace', 'Delete'].includes(press.key));
}

// Presses the key in `view` as the user's key press would: the editor's key
// bindings first, then what the web view itself does with it in editable
// text (typing a character, deleting one or a word at the caret).
export function pressKey(view: EditorView, press: KeyPress): void {
  const event = new KeyboardEvent('keydown', { ...press, bubbles: true, cancelable: true });
  Object.defineProperty(event, 'keyCode', { value: press.keyCode });
  if (view.someProp('handleKeyDown', (handle) => handle(view, event))) return;
  const character = typedCharacter(press);
  if (character !== null) {
    typeText(view, character);
    return;
  }
  if (press.key === 'Backspace' || press.key === 'Delete') {
    deleteAtCaret(view, press.key === 'Backspace' ? 'backward' : 'forward', press.ctrlKey || press.altKey);
  }
}

// Typed text, through the editor's input rules ("# " starts a heading).
function typeText(view: EditorView, text: string): void {
  const { from, to } = view.state.selection;
  const typed = () => view.state.tr.insertText(text, from, to).scrollIntoView();
  if (!view.someProp('handleTextInput', (handle) => handle(view, from, to, text, typed))) view.dispatch(typed());
}

// The web view deletes a character (a word with Ctrl) next to a caret inside
// a block's text; the editor's own bindings take every other deletion.
function deleteAtCaret(view: EditorView, direction: 'backward' | 'forward', word: boolean): void {
  const { selection } = view.state;
  if (!(selection instanceof TextSelection) || !selection.empty) return;
  const { $from } = selection;
  const block = $from.parent;
  if (!block.isTextblock) return;
  // Inline nodes that hold no text (an image, a line break) count as one
  // character each, as they take one place in the document.
  const text = block.textBetween(0, block.content.size, undefined, '\uFFFC');
  const length = deletedLength(text, $from.parentOffset, direction, word);
  if (length === 0) return;
  const from = direction === 'backward' ? $from.pos - length : $from.pos;
  view.dispatch(view.state.tr.delete(from, from + length).scrollIntoView());
}

// How many UTF-16 units a deletion from `offset` of `text` takes: one
// character as the reader sees it (a letter with its accents, an emoji), or a
// word with the spaces between it and the caret.
export function deletedLength(text: string, offset: number, direction: 'backward' | 'forward', word: boolean): number {
  const segments = [...new Intl.Segmenter(undefined, { granularity: word ? 'word' : 'grapheme' }).segment(text)];
  const ordered = direction === 'backward' ? segments.filter((part) => part.index < offset).reverse() : segments.filter((part) => part.index >= offset);
  let length = 0;
  for (const part of ordered) {
    const inReach = direction === 'backward' ? Math.min(part.segment.length, offset - part.index) : part.segment.length;
    length += inReach;
    if (!word || part.isWordLike) break;
  }
  return length;
}
