// The command palette's rules, apart from its view: which commands a query
// shows, where the arrow keys move the selection, and its opening shortcut.

export interface PaletteEntry {
  label: string;
}

// A blank query shows everything; otherwise the query as typed (blanks
// included) must occur in the label, letter case ignored. Table order stays.
export function filterCommands<T extends PaletteEntry>(commands: T[], query: string): T[] {
  if (query.trim() === '') return commands;
  const needle = query.toLowerCase();
  return commands.filter((command) => command.label.toLowerCase().includes(needle));
}

export type PaletteMove = 'ArrowDown' | 'ArrowUp';

// The selection stays within the shown rows; with none shown it stays at 0,
// which names no row, so Enter runs nothing.
export function movedSelection(selection: number, move: PaletteMove, shownCount: number): number {
  if (move === 'ArrowUp') return Math.max(selection - 1, 0);
  return Math.max(Math.min(selection + 1, shownCount - 1), 0);
}

export type ShortcutKeys = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'shiftKey'>;

// Mod+Shift+P, the letter in either case; Mod is Meta on a Mac, else Ctrl.
export function isPaletteShortcut(keys: ShortcutKeys, platform: string): boolean {
  const mod = platform.includes('Mac') ? keys.metaKey : keys.ctrlKey;
  return mod && keys.shiftKey && (keys.key === 'p' || keys.key === 'P');
}
