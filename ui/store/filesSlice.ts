import type { AppSliceCreator, FilesSlice } from './types';
import { untitledName, untitledNumber } from './untitled';

type FileFields = Pick<FilesSlice, 'activeFile' | 'openFiles' | 'unsavedFiles'>;

function withoutKey(record: Record<string, string>, key: string): Record<string, string> {
  if (!Object.hasOwn(record, key)) return record;
  return Object.fromEntries(Object.entries(record).filter(([name]) => name !== key));
}

// The closed tab's left neighbour takes over, so closing tabs from the right
// walks back through them; without one, the new first tab, else none.
function fileAfterClose(remaining: string[], closedIndex: number): string | null {
  if (closedIndex > 0) return remaining[closedIndex - 1];
  return remaining[0] ?? null;
}

function closeFileFields(state: FileFields, path: string): FileFields {
  const remaining = state.openFiles.filter((file) => file !== path);
  const activeFile =
    state.activeFile === path ? fileAfterClose(remaining, state.openFiles.indexOf(path)) : state.activeFile;
  return { openFiles: remaining, activeFile, unsavedFiles: withoutKey(state.unsavedFiles, path) };
}

// Only untitled documents that still exist hold a number, so the number of a
// closed or saved one is free again.
function freeUntitledNumber(unsavedFiles: Record<string, string>): number {
  const taken = new Set(Object.keys(unsavedFiles).map(untitledNumber));
  let number = 1;
  while (taken.has(number)) number += 1;
  return number;
}

function newFileFields(state: FileFields): FileFields {
  const name = untitledName(freeUntitledNumber(state.unsavedFiles));
  return {
    openFiles: [...state.openFiles, name],
    activeFile: name,
    unsavedFiles: { ...state.unsavedFiles, [name]: '' },
  };
}

// The renamed tab keeps its place; a renamed untitled document now lives on
// disk, so it is no longer untitled.
function renameFileFields(state: FileFields, oldPath: string, newPath: string): FileFields {
  return {
    openFiles: state.openFiles.map((file) => (file === oldPath ? newPath : file)),
    activeFile: state.activeFile === oldPath ? newPath : state.activeFile,
    unsavedFiles: withoutKey(state.unsavedFiles, oldPath),
  };
}

export const createFilesSlice: AppSliceCreator<FilesSlice> = (set) => ({
  activeFile: null,
  openFiles: [],
  currentDir: '.',
  unsavedFiles: {},
  fileEncodings: {},
  setActiveFile: (path) => set({ activeFile: path }),
  openFile: (path) =>
    set((state) => ({
      openFiles: state.openFiles.includes(path) ? state.openFiles : [...state.openFiles, path],
      activeFile: path,
    })),
  closeFile: (path) => set((state) => closeFileFields(state, path)),
  newFile: () => set(newFileFields),
  renameFile: (oldPath, newPath) => set((state) => renameFileFields(state, oldPath, newPath)),
  setCurrentDir: (folder) => set({ currentDir: folder }),
  setFileEncoding: (path, encoding) =>
    set((state) => ({ fileEncodings: { ...state.fileEncodings, [path]: encoding } })),
});
