import { dropPathRecords, movePathRecords, settleSaves, unsavedUnder } from '../editor/document/documentState';
import type { TranslateFn } from '../i18n';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { useToastStore } from '../kit/toastStore';
import { useAppStore } from '../store/useAppStore';
import { childPath, entryFolder, invalidNameText, isPlainName, pathSeparator } from './paths';
import type { DirectoryEntry } from './workspaceRecords';

// The file browser's actions on the disk and its open dialogs. Each action
// answers whether it changed something, so the caller knows to reload.

const documentFilter = { name: 'Documents', extensions: ['md', 'markdown', 'docx'] };

// New entries go into a folder row itself, or beside any other row.
export function menuTargetFolder(entry: DirectoryEntry): string {
  return entry.is_dir ? entry.path : entryFolder(entry.path);
}

// The path of a typed name inside `folder`. A name that would reach outside
// the folder is refused rather than followed.
function namedPath(folder: string, name: string, entry: DirectoryEntry): string {
  if (!isPlainName(name)) throw invalidNameText(name);
  return childPath(folder, name, pathSeparator(entry.path));
}

// "write_file" replaces what it finds, so an existing entry of that name is
// looked for first. The folder's own listing sees every entry, links whose
// target is gone included, which a write would follow.
async function refuseExisting(folder: string, name: string, path: string): Promise<void> {
  const listing = await invoke<DirectoryEntry[]>('list_directory', { path: folder === '' ? '.' : folder });
  if (listing.some((existing) => existing.name === name)) throw `File already exists: ${path}`;
}

// A failure goes to the console, where the shell's error log keeps it, and
// to the user as an error toast with its reason.
function reportFailure(logText: string, shownText: string, reason: unknown): void {
  console.error(logText, reason);
  useToastStore.getState().showToast('error', `${shownText}: ${errorText(reason, String(reason))}`);
}

function askName(message: string, defaultName: string): string | null {
  const answer = window.prompt(message, defaultName);
  return answer ? answer : null;
}

export async function createFile(entry: DirectoryEntry, t: TranslateFn): Promise<boolean> {
  const name = askName(t('newFileName'), 'new-file.md');
  if (name === null) return false;
  try {
    const folder = menuTargetFolder(entry);
    const path = namedPath(folder, name, entry);
    await refuseExisting(folder, name, path);
    await invoke('write_file', { path, content: '' });
    return true;
  } catch (reason) {
    reportFailure('Create file failed:', t('createFileFailed'), reason);
    return false;
  }
}

export async function createFolder(entry: DirectoryEntry, t: TranslateFn): Promise<boolean> {
  const name = askName(t('newFolderName'), 'new-folder');
  if (name === null) return false;
  try {
    await invoke('create_directory', { path: namedPath(menuTargetFolder(entry), name, entry) });
    return true;
  } catch (reason) {
    reportFailure('Create folder failed:', t('createFolderFailed'), reason);
    return false;
  }
}

// Answers whether the entry was renamed. The edit the editor still holds and
// an auto save still waiting reach the disk under the old name first; once
// renamed, every open document at or under the entry, its tab, its pending
// edits and what is remembered about it move to the new path together, so
// no save goes to the old one afterwards.
export async function renameEntry(entry: DirectoryEntry, t: TranslateFn): Promise<boolean> {
  const name = askName(t('renameTo'), entry.name);
  if (name === null || name === entry.name) return false;
  try {
    const newPath = namedPath(entryFolder(entry.path), name, entry);
    await settleSaves();
    await invoke('rename_path', { oldPath: entry.path, newPath });
    movePathRecords(entry.path, newPath);
    useAppStore.getState().movePath(entry.path, newPath);
    return true;
  } catch (reason) {
    reportFailure('Rename failed:', t('renameFailed'), reason);
    return false;
  }
}

// The question before a deletion. The edits of open documents that are not
// on disk go with the files, so it names those documents, each by its place
// from the entry on ("notes/plan.md" inside the folder "notes").
function deleteQuestion(entry: DirectoryEntry, t: TranslateFn): string {
  const question = t(entry.is_dir ? 'deleteFolderConfirm' : 'deleteFileConfirm', { name: entry.name });
  const unsaved = unsavedUnder(entry.path);
  if (unsaved.length === 0) return question;
  const names = unsaved.map(({ path }) => entry.name + path.slice(entry.path.length)).join('\n');
  return `${question}\n\n${t('deleteLosesEdits', { names })}`;
}

// The page's confirm is the dialog plugin's asynchronous one, answering a
// promise; awaiting it serves a plain boolean as well. Until the user says
// yes nothing changes: the unsaved texts stay, in the journal too. A waiting
// auto save runs before the deletion rather than after it; once deleted, the
// open documents at or under the entry close and their pending saves and
// held texts go, so nothing writes them back.
export async function deleteEntry(entry: DirectoryEntry, t: TranslateFn): Promise<boolean> {
  if (!(await window.confirm(deleteQuestion(entry, t)))) return false;
  try {
    await settleSaves();
    await invoke('delete_file', { path: entry.path });
    dropPathRecords(entry.path);
    useAppStore.getState().closePath(entry.path);
    return true;
  } catch (reason) {
    reportFailure('Delete failed:', t('deleteFailed'), reason);
    return false;
  }
}

// The chosen document, or null when the user cancelled or the dialog failed.
export async function pickDocument(t: TranslateFn): Promise<string | null> {
  try {
    return await invoke<string | null>('plugin:dialog|open', { options: { multiple: false, filters: [documentFilter] } });
  } catch (reason) {
    reportFailure('Open file dialog failed:', t('openFileDialogFailed'), reason);
    return null;
  }
}

export async function pickFolder(t: TranslateFn): Promise<string | null> {
  try {
    return await invoke<string | null>('plugin:dialog|open', { options: { directory: true, multiple: false } });
  } catch (reason) {
    reportFailure('Open folder dialog failed:', t('openFolderDialogFailed'), reason);
    return null;
  }
}
