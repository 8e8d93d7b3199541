import { isAtOrUnder, movedPath } from '../lib/pathTree';
import type { AppSliceCreator, FilesSlice } from './types';
import { untitledName, untitledNumber } from './untitled';

type FileFields = Pick<FilesSlice, 'activeFile' | 'openFiles' | 'unsavedFiles'>;
type MovedFields = FileFields & Pick<FilesSlice, 'fileEncodings'>;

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

// A rename or a deletion on disk reaches the named paths at or under `root`;
// an untitled document has no file, so its name is never reached, even when
// it is spelled like a path below the root.
function reaches(root: string, unsavedFiles: Record<string, string>): (path: string) => boolean {
  return (path) => !Object.hasOwn(unsavedFiles, path) && isAtOrUnder(path, root);
}

// Every tab and remembered encoding at or under the old path follows it to
// the new one; tabs keep their places. Nothing existed at the new path, so
// an encoding remembered there belonged to a file gone since, and a tab
// still open there is not doubled.
function movePathFields(state: MovedFields, oldPath: string, newPath: string): MovedFields {
  const reached = reaches(oldPath, state.unsavedFiles);
  const stale = reaches(newPath, state.unsavedFiles);
  const move = (path: string) => (reached(path) ? movedPath(path, oldPath, newPath) : path);
  const openFiles = [...new Set(state.openFiles.map(move))];
  const activeFile = state.activeFile === null ? null : move(state.activeFile);
  const kept = Object.entries(state.fileEncodings).filter(([path]) => reached(path) || !stale(path));
  const fileEncodings = Object.fromEntries(kept.map(([path, name]) => [move(path), name]));
  return { openFiles, activeFile, unsavedFiles: state.unsavedFiles, fileEncodings };
}

// Every tab at or under the path closes as one change, so the documents
// between them are never activated on the way; the active tab goes to its
// nearest remaining left neighbour, as when it is closed alone.
function closePathFields(state: MovedFields, path: string): MovedFields {
  const reached = reaches(path, state.unsavedFiles);
  const remaining = state.openFiles.filter((file) => !reached(file));
  let activeFile = state.activeFile;
  if (activeFile !== null && reached(activeFile)) {
    const activeIndex = state.openFiles.indexOf(activeFile);
    const before = state.openFiles.slice(0, Math.max(activeIndex, 0)).filter((file) => !reached(file));
    activeFile = before.at(-1) ?? remaining[0] ?? null;
  }
  const fileEncodings = Object.fromEntries(Object.entries(state.fileEncodings).filter(([file]) => !reached(file)));
  return { openFiles: remaining, activeFile, unsavedFiles: state.unsavedFiles, fileEncodings };
}

// The working folder, as every relative path names it.
export const defaultCurrentDir = '.';

export const createFilesSlice: AppSliceCreator<FilesSlice> = (set) => ({
  activeFile: null,
  openFiles: [],
  currentDir: defaultCurrentDir,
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
  movePath: (oldPath, newPath) => set((state) => movePathFields(state, oldPath, newPath)),
  closePath: (path) => set((state) => closePathFields(state, path)),
  setCurrentDir: (folder) => set({ currentDir: folder }),
  setFileEncoding: (path, encoding) =>
    set((state) => ({ fileEncodings: { ...state.fileEncodings, [path]: encoding } })),
});
