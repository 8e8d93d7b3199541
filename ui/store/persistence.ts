import { createJSONStorage, type PersistOptions } from 'zustand/middleware';
import { storedFieldNames, validStoredFields } from './fieldRules';
import { storeKey } from './storageKeys';
import type { AppStore, StoredFields } from './types';
import { isUntitledName } from './untitled';

// Untitled documents live only in memory: their text and the mark that they
// are untitled are not stored, so after a restart their names would come back
// as ordinary paths that a save writes to without asking where. `isUntitled`
// tells them apart.
function withoutUntitledFiles<Fields extends Partial<StoredFields>>(
  fields: Fields,
  isUntitled: (file: string) => boolean,
): Fields {
  const kept = { ...fields };
  if (kept.openFiles) kept.openFiles = kept.openFiles.filter((file) => !isUntitled(file));
  if (kept.activeFile && isUntitled(kept.activeFile)) kept.activeFile = null;
  return kept;
}

// The stored fields in the record's order. The record never names an
// untitled document (an imported one may carry a path-like name).
function pickStoredFields(state: AppStore): StoredFields {
  const fields = Object.fromEntries(storedFieldNames.map((name) => [name, state[name]])) as StoredFields;
  return withoutUntitledFiles(fields, (file) => Object.hasOwn(state.unsavedFiles, file));
}

// A record written by an earlier version may still name untitled documents.
function mergeStoredState(stored: unknown, current: AppStore): AppStore {
  return { ...current, ...withoutUntitledFiles(validStoredFields(stored), isUntitledName) };
}

export const persistOptions: PersistOptions<AppStore, StoredFields> = {
  name: storeKey,
  version: 1,
  storage: createJSONStorage(() => window.localStorage),
  partialize: pickStoredFields,
  merge: mergeStoredState,
};
