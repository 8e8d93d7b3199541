import { create } from 'zustand';
import { persist } from 'zustand/middleware';
import { createEditorSlice } from './editorSlice';
import { createFilesSlice } from './filesSlice';
import { clearMark } from './keptSettings';
import { migrateLegacyStorage } from './migration';
import { createNotesSlice } from './notesSlice';
import { persistOptions, takeTrimmedRecord } from './persistence';
import { migratedMarkerKey, storeKey } from './storageKeys';
import type { AppStore } from './types';
import { createUiSlice } from './uiSlice';

export type { AppStore, ImagePathMode, Locale, SearchResult } from './types';

// Forgets every stored setting and open document, then starts the page over
// from the defaults; the migration runs again and finds nothing to carry.
function clearCache(): void {
  window.localStorage.removeItem(storeKey);
  window.localStorage.removeItem(migratedMarkerKey);
  void clearMark().finally(() => window.location.reload());
}

// The store reads its record once, while it is created below, so the settings
// of older versions have to be in that record by then. Running the migration
// here, rather than in the entry, keeps that order for every importer.
migrateLegacyStorage();

export const useAppStore = create<AppStore>()(
  persist(
    (...args) => ({
      ...createFilesSlice(...args),
      ...createEditorSlice(...args),
      ...createUiSlice(...args),
      ...createNotesSlice(...args),
      clearCache,
    }),
    persistOptions,
  ),
);

// The record read held a field too large to keep: it is written again at
// once without it, which gives storage back the room that every change and
// the error log need.
if (takeTrimmedRecord()) useAppStore.setState({});
