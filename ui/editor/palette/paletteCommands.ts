import type { TextKey, TranslateFn } from '../../i18n';
import { useAppStore } from '../../store/useAppStore';
import { flushEditorChanges, getDocumentText, openNewDocument, saveActiveDocument, setDocumentText } from '../document/documentState';
import { insertToc } from '../outline/tableOfContents';

export interface PaletteCommand {
  id: string;
  label: string;
  shortcut?: string;
  category: string;
  action: () => void;
}

interface CommandRow {
  id: string;
  label: TextKey;
  shortcut?: string;
  category: TextKey;
  action: () => void;
}

const sendWindowEvent = (name: string, detail?: unknown) => window.dispatchEvent(new CustomEvent(name, { detail }));

const store = () => useAppStore.getState();

// Puts a table of contents into the active document through the editor host,
// which replaces the whole text. An edit the editor has not reported yet is
// taken in first, so it is neither lost nor brought back later.
export function insertTableOfContents(): void {
  flushEditorChanges();
  const text = getDocumentText();
  if (text === '') return;
  const result = insertToc(text, 3);
  if (result === text) return;
  setDocumentText(result);
  sendWindowEvent('lint:fix', { content: result });
}

function toggleDarkMode(): void {
  store().setActiveTheme(store().activeTheme === 'dark' ? 'light' : 'dark');
}

// The shortcuts are shown only; the palette binds none of them.
const commandRows: CommandRow[] = [
  { id: 'toggle-dark-mode', label: 'cmdToggleDarkMode', shortcut: 'Ctrl+Shift+L', category: 'catView', action: toggleDarkMode },
  { id: 'toggle-sidebar', label: 'cmdToggleSidebar', shortcut: 'Ctrl+B', category: 'catView', action: () => store().toggleSidebar() },
  { id: 'toggle-source-mode', label: 'cmdToggleSourceMode', category: 'catView', action: () => store().toggleSourceMode() },
  { id: 'save-file', label: 'cmdSaveFile', shortcut: 'Ctrl+S', category: 'catFile', action: saveActiveDocument },
  { id: 'search-files', label: 'cmdSearchFile', shortcut: 'Ctrl+P', category: 'catFile', action: () => store().setSearchOpen(true) },
  { id: 'new-file', label: 'cmdNewFile', shortcut: 'Ctrl+N', category: 'catFile', action: openNewDocument },
  { id: 'export', label: 'cmdExport', shortcut: 'Ctrl+Shift+E', category: 'catFile', action: () => sendWindowEvent('export:open') },
  { id: 'typewriter-mode', label: 'cmdTypewriterMode', category: 'catView', action: () => store().toggleTypewriterMode() },
  { id: 'focus-mode', label: 'cmdFocusMode', category: 'catView', action: () => store().toggleFocusMode() },
  { id: 'edit-frontmatter', label: 'cmdEditFrontMatter', category: 'catDocument', action: () => sendWindowEvent('frontmatter:edit') },
  { id: 'remove-frontmatter', label: 'cmdRemoveFrontMatter', category: 'catDocument', action: () => sendWindowEvent('frontmatter:remove') },
  { id: 'insert-toc', label: 'cmdInsertToc', category: 'catDocument', action: insertTableOfContents },
  { id: 'manage-templates', label: 'cmdManageTemplates', category: 'catDocument', action: () => sendWindowEvent('templates:open') },
];

// The thirteen commands with their texts in the current locale.
export function paletteCommands(t: TranslateFn): PaletteCommand[] {
  return commandRows.map((row) => ({ ...row, label: t(row.label), category: t(row.category) }));
}
