import type { PersistOptions } from 'zustand/middleware';
import { isAbsolutePath } from '../lib/paths';
import { absoluteForm } from '../lib/workingFolder';
import { readStoredFields, storedFieldNames } from './fieldRules';
import { defaultCurrentDir } from './filesSlice';
import { recordStorage } from './recordStorage';
import { storeKey } from './storageKeys';
import { reportStorageProblem } from './storageProblems';
import type { AppStore, StoredFields } from './types';

// Untitled documents live only in memory: their text and the mark that they
// are untitled are not stored, so after a restart their names would come back
// as ordinary paths that a save writes to without asking where. The record
// never names one, an imported one with a path-like name included.
function withoutUntitledFiles(fields: StoredFields, unsavedFiles: Record<string, string>): StoredFields {
  const isUntitled = (file: string) => Object.hasOwn(unsavedFiles, file);
  const openFiles = fields.openFiles.filter((file) => !isUntitled(file));
  const activeFile = fields.activeFile !== null && isUntitled(fields.activeFile) ? null : fields.activeFile;
  return { ...fields, openFiles, activeFile };
}

// Paths go into the record absolute, so that a start in another folder
// finds the same files: a path relative to the working folder (the file
// browser starts in ".") is resolved against it, and one that cannot be is
// left out, the current folder then back at its default ("" stays: it
// stands for no folder, the This PC view).
function withAbsolutePaths(fields: StoredFields): StoredFields {
  const openFiles = fields.openFiles.map(absoluteForm).filter((file) => file !== null);
  const activeFile = fields.activeFile === null ? null : absoluteForm(fields.activeFile);
  const currentDir = fields.currentDir === '' ? '' : (absoluteForm(fields.currentDir) ?? defaultCurrentDir);
  return { ...fields, openFiles, activeFile, currentDir };
}

// The stored fields in the record's order.
function pickStoredFields(state: AppStore): StoredFields {
  const fields = Object.fromEntries(storedFieldNames.map((name) => [name, state[name]])) as StoredFields;
  return withAbsolutePaths(withoutUntitledFiles(fields, state.unsavedFiles));
}

// A path relative to the working folder names another file, or none, once
// the program starts elsewhere, so only absolute paths come back: the
// untitled names an earlier version stored go with them. The active
// document is one of the tabs, or none, so that a document shown always has
// a tab to close it. No current folder ("") stays.
function keptDocuments(fields: Partial<StoredFields>): Partial<StoredFields> {
  const kept = { ...fields };
  if (kept.currentDir !== undefined && kept.currentDir !== '' && !isAbsolutePath(kept.currentDir)) delete kept.currentDir;
  const openFiles = (kept.openFiles ?? []).filter(isAbsolutePath);
  if (kept.openFiles) kept.openFiles = openFiles;
  if (kept.activeFile != null && !openFiles.includes(kept.activeFile)) kept.activeFile = null;
  return kept;
}

let trimmed = false;

function mergeStoredState(stored: unknown, current: AppStore): AppStore {
  const { fields, oversized } = readStoredFields(stored);
  if (oversized.length > 0) {
    trimmed = true;
    reportStorageProblem({ kind: 'oversized' });
  }
  return { ...current, ...keptDocuments(fields) };
}

// Whether the record read held a field too large to keep. Until it is
// written again without it, storage has no room for the next change.
export function takeTrimmedRecord(): boolean {
  const was = trimmed;
  trimmed = false;
  return was;
}

export const persistOptions: PersistOptions<AppStore, StoredFields> = {
  name: storeKey,
  version: 1,
  storage: recordStorage(),
  partialize: pickStoredFields,
  merge: mergeStoredState,
};
