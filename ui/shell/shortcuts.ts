// The shell's own keyboard shortcuts. Mod is Ctrl or Meta, either one.
// Save and new test the key value exactly, so Shift or Caps Lock (an upper
// case letter) keeps them from firing; export, undo and redo take the letter
// in either case. A press of Mod+Z or Mod+Y that arrives with its default
// action already prevented was handled by the focused editor's own history,
// so the shell leaves it alone and every press makes exactly one step.

export type ShellShortcut = 'save' | 'newFile' | 'export' | 'undo' | 'redo';

export type ShortcutKeys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'defaultPrevented'>;

function historyShortcut(keys: ShortcutKeys, letter: string): ShellShortcut | null {
  if (keys.defaultPrevented) return null;
  if (letter === 'z' && !keys.shiftKey) return 'undo';
  if (letter === 'y') return 'redo';
  return null;
}

export function shellShortcut(keys: ShortcutKeys): ShellShortcut | null {
  if (!keys.ctrlKey && !keys.metaKey) return null;
  if (keys.key === 's') return 'save';
  if (keys.key === 'n') return 'newFile';
  const letter = keys.key.toLowerCase();
  if (letter === 'e') return keys.shiftKey ? 'export' : null;
  return historyShortcut(keys, letter);
}
