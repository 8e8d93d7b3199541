import type { StateCreator } from 'zustand';

export type Locale = 'zh' | 'en';

export type ImagePathMode = 'relative' | 'absolute';

// One matching file of a folder search, as "search_files" answers it.
export interface SearchResult {
  path: string;
  title: string;
  snippet: string;
  score: number;
}

export interface FilesSlice {
  activeFile: string | null;
  openFiles: string[];
  currentDir: string;
  // Untitled name → the document's initial text; only the presence of a key
  // is ever consulted.
  unsavedFiles: Record<string, string>;
  // Path → the encoding the document was last read with.
  fileEncodings: Record<string, string>;
  setActiveFile: (path: string) => void;
  openFile: (path: string) => void;
  closeFile: (path: string) => void;
  newFile: () => void;
  renameFile: (oldPath: string, newPath: string) => void;
  // A path renamed on disk: every tab and encoding at or under it follows.
  movePath: (oldPath: string, newPath: string) => void;
  // A path deleted on disk: every tab and encoding at or under it goes.
  closePath: (path: string) => void;
  setCurrentDir: (folder: string) => void;
  setFileEncoding: (path: string, encoding: string) => void;
}

export interface EditorSlice {
  activeTheme: string;
  isSourceMode: boolean;
  typewriterMode: boolean;
  focusMode: boolean;
  zoom: number;
  editorFont: string;
  editorFontSize: number;
  editorLineHeight: number;
  editorPageWidth: number;
  imagePathMode: ImagePathMode;
  locale: Locale;
  defaultEditorMode: string;
  autoSave: boolean;
  autoSaveInterval: number;
  setActiveTheme: (theme: string) => void;
  toggleSourceMode: () => void;
  toggleTypewriterMode: () => void;
  toggleFocusMode: () => void;
  setZoom: (zoom: number) => void;
  setEditorFont: (font: string) => void;
  setEditorFontSize: (size: number) => void;
  setEditorLineHeight: (lineHeight: number) => void;
  setEditorPageWidth: (width: number) => void;
  setImagePathMode: (mode: ImagePathMode) => void;
  setLocale: (locale: Locale) => void;
  setDefaultEditorMode: (mode: string) => void;
  setAutoSave: (autoSave: boolean) => void;
  setAutoSaveInterval: (seconds: number) => void;
}

export interface UiSlice {
  isSidebarOpen: boolean;
  sidebarWidth: number;
  searchQuery: string;
  searchResults: SearchResult[];
  isSearchOpen: boolean;
  toggleSidebar: () => void;
  setSidebarWidth: (width: number) => void;
  setSearchQuery: (query: string) => void;
  setSearchResults: (results: SearchResult[]) => void;
  setSearchOpen: (open: boolean) => void;
}

export interface NotesSlice {
  dailyNotesDir: string;
  dailyNotesTemplate: string;
  templatesDir: string;
  setDailyNotesDir: (folder: string) => void;
  setDailyNotesTemplate: (template: string) => void;
  setTemplatesDir: (folder: string) => void;
}

export type AppStore = FilesSlice &
  EditorSlice &
  UiSlice &
  NotesSlice & {
    clearCache: () => void;
  };

export type StoredFieldName =
  | 'activeTheme'
  | 'activeFile'
  | 'openFiles'
  | 'currentDir'
  | 'sidebarWidth'
  | 'zoom'
  | 'editorFont'
  | 'editorFontSize'
  | 'editorLineHeight'
  | 'editorPageWidth'
  | 'dailyNotesDir'
  | 'dailyNotesTemplate'
  | 'templatesDir'
  | 'typewriterMode'
  | 'focusMode'
  | 'imagePathMode'
  | 'locale'
  | 'defaultEditorMode'
  | 'autoSave'
  | 'autoSaveInterval';

export type StoredFields = Pick<AppStore, StoredFieldName>;

export type AppSliceCreator<Slice> = StateCreator<AppStore, [['zustand/persist', unknown]], [], Slice>;
