import { createJSONStorage, type PersistOptions } from 'zustand/middleware';
import { storedFieldNames, validStoredFields } from './fieldRules';
import { storeKey } from './storageKeys';
import type { AppStore, StoredFields } from './types';
import { isUntitledName } from './untitled';

// The stored fields in the record's order.
function pickStoredFields(state: AppStore): StoredFields {
  return Object.fromEntries(storedFieldNames.map((name) => [name, state[name]])) as StoredFields;
}

// Untitled documents live only in memory: their text and the mark that they
// are untitled are not stored, so after a restart their names would come back
// as ordinary paths that a save writes to without asking where.
function withoutUntitledFiles(fields: Partial<StoredFields>): Partial<StoredFields> {
  const kept = { ...fields };
  if (kept.openFiles) kept.openFiles = kept.openFiles.filter((file) => !isUntitledName(file));
  if (kept.activeFile && isUntitledName(kept.activeFile)) kept.activeFile = null;
  return kept;
}

function mergeStoredState(stored: unknown, current: AppStore): AppStore {
  return { ...current, ...withoutUntitledFiles(validStoredFields(stored)) };
}

export const persistOptions: PersistOptions<AppStore, StoredFields> = {
  name: storeKey,
  version: 1,
  storage: createJSONStorage(() => window.localStorage),
  partialize: pickStoredFields,
  merge: mergeStoredState,
};
