import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const storeKey = 'norvane:store';

async function loadStore() {
  vi.resetModules();
  return (await import('../../ui/store/useAppStore')).useAppStore;
}

// A record as the program writes it, with `state` laid over the defaults.
function recordText(state: Record<string, unknown>, version: unknown = 1): string {
  return JSON.stringify({ state, version });
}

const defaultRecordText =
  '{"state":{"activeTheme":"system","activeFile":null,"openFiles":[],"currentDir":".","sidebarWidth":256,"zoom":100,' +
  '"editorFont":"DM Sans, Noto Sans SC, sans-serif","editorFontSize":16,"editorLineHeight":1.75,"editorPageWidth":780,' +
  '"dailyNotesDir":"Daily Notes",' +
  '"dailyNotesTemplate":"---\\ndate: {{date}}\\ntags: [daily]\\n---\\n\\n# {{title}}\\n\\n## 今日计划\\n\\n\\n## 今日记录\\n\\n\\n## 明日待办\\n\\n",' +
  '"templatesDir":"Templates","typewriterMode":false,"focusMode":false,"imagePathMode":"relative","locale":"zh",' +
  '"defaultEditorMode":"wysiwyg","autoSave":true,"autoSaveInterval":10},"version":1}';

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('first start', () => {
  it('starts from the defaults and writes no record before the first change', async () => {
    const store = await loadStore();
    expect(store.getState()).toMatchObject({
      activeFile: null,
      openFiles: [],
      currentDir: '.',
      unsavedFiles: {},
      fileEncodings: {},
      activeTheme: 'system',
      isSourceMode: false,
      zoom: 100,
      locale: 'zh',
      isSidebarOpen: true,
      sidebarWidth: 256,
      searchQuery: '',
      searchResults: [],
      isSearchOpen: false,
    });
    expect(localStorage.getItem(storeKey)).toBeNull();
  });
});

describe('writing the record', () => {
  it('writes the 20 stored fields in their order, as compact JSON, after a change', async () => {
    const store = await loadStore();
    store.getState().setZoom(110);
    expect(localStorage.getItem(storeKey)).toBe(defaultRecordText.replace('"zoom":100', '"zoom":110'));
  });

  it.each<[string, (store: Awaited<ReturnType<typeof loadStore>>) => void]>([
    ['a field that is not stored', (store) => store.getState().toggleSourceMode()],
    ['an encoding', (store) => store.getState().setFileEncoding('a.md', 'GBK')],
    ['a value equal to the old one', (store) => store.getState().setZoom(100)],
    ['a direct update', (store) => store.setState({ searchQuery: 'x' })],
  ])('writes it after every change, also for %s', async (_name, change) => {
    const store = await loadStore();
    change(store);
    expect(localStorage.getItem(storeKey)).toBe(defaultRecordText);
  });

  it('brings the stored fields back after a restart, and only those', async () => {
    const first = await loadStore();
    const s = first.getState();
    s.openFile('/n/a.md');
    s.openFile('/n/b.md');
    s.setActiveFile('/n/a.md');
    s.setCurrentDir('/n');
    s.setActiveTheme('navy');
    s.setZoom(130);
    s.setEditorLineHeight(2.5);
    s.setLocale('en');
    s.setSidebarWidth(300);
    s.toggleTypewriterMode();
    s.toggleFocusMode();
    s.toggleSourceMode();
    s.toggleSidebar();
    s.setFileEncoding('/n/a.md', 'GBK');
    s.setSearchOpen(true);

    const restarted = (await loadStore()).getState();
    expect(restarted).toMatchObject({
      openFiles: ['/n/a.md', '/n/b.md'],
      activeFile: '/n/a.md',
      currentDir: '/n',
      activeTheme: 'navy',
      zoom: 130,
      editorLineHeight: 2.5,
      locale: 'en',
      sidebarWidth: 300,
      typewriterMode: true,
      focusMode: true,
      isSourceMode: false,
      isSidebarOpen: true,
      fileEncodings: {},
      isSearchOpen: false,
    });
  });

  it('keeps a change in memory, and the action goes on, when the write fails', async () => {
    const store = await loadStore();
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    store.getState().openFile('/n/a.md');
    store.getState().setZoom(120);
    expect(store.getState()).toMatchObject({ zoom: 120, activeFile: '/n/a.md' });
  });

  it('works in memory with a warning at each change when storage cannot be reached', async () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const store = await loadStore();
    store.getState().setZoom(120);
    store.getState().toggleSidebar();
    expect(store.getState().zoom).toBe(120);
    expect(warn).toHaveBeenCalledTimes(2);
  });
});

describe('reading the record', () => {
  it('writes nothing while reading', async () => {
    const text = recordText({ zoom: 150, extra: 'kept as it is' }, 1);
    localStorage.setItem(storeKey, text);
    const store = await loadStore();
    expect(store.getState().zoom).toBe(150);
    expect(localStorage.getItem(storeKey)).toBe(text);
  });

  it.each<[string, unknown]>([
    ['missing', undefined],
    ['a text', '2'],
  ])('reads a record whose version is %s like a version-1 record', async (_name, version) => {
    localStorage.setItem(storeKey, JSON.stringify({ state: { zoom: 150 }, version }));
    expect((await loadStore()).getState().zoom).toBe(150);
  });

  it('ignores a version-2 record with a console error and replaces it at the first change', async () => {
    const text = recordText({ zoom: 150, locale: 'en' }, 2);
    localStorage.setItem(storeKey, text);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const store = await loadStore();
    expect(error.mock.calls).toStrictEqual([
      ["State loaded from storage couldn't be migrated since no migrate function was provided"],
    ]);
    expect(store.getState()).toMatchObject({ zoom: 100, locale: 'zh' });
    expect(localStorage.getItem(storeKey)).toBe(text);
    store.getState().toggleSourceMode();
    expect(localStorage.getItem(storeKey)).toBe(defaultRecordText);
  });

  it('keeps the defaults, silently, when the record is not JSON', async () => {
    localStorage.setItem(storeKey, '{"state":');
    const error = vi.spyOn(console, 'error');
    const store = await loadStore();
    expect(store.getState().zoom).toBe(100);
    expect(error).not.toHaveBeenCalled();
    expect(localStorage.getItem(storeKey)).toBe('{"state":');
  });
});

describe('values that do not fit their field', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['a zoom as text', { zoom: '120' }, { zoom: 100 }],
    ['a zoom beyond the range', { zoom: 500 }, { zoom: 100 }],
    ['a side panel too narrow', { sidebarWidth: 20 }, { sidebarWidth: 256 }],
    ['a font size of null', { editorFontSize: null }, { editorFontSize: 16 }],
    ['a line height of 0', { editorLineHeight: 0 }, { editorLineHeight: 1.75 }],
    ['a page width beyond the range', { editorPageWidth: 5000 }, { editorPageWidth: 780 }],
    ['an unknown language', { locale: 'fr' }, { locale: 'zh' }],
    ['an unknown image path mode', { imagePathMode: 'up' }, { imagePathMode: 'relative' }],
    ['an interval that is no choice', { autoSaveInterval: 15 }, { autoSaveInterval: 10 }],
    ['a flag as text', { typewriterMode: 'true', autoSave: 0 }, { typewriterMode: false, autoSave: true }],
    ['tabs as one text', { openFiles: 'a.md' }, { openFiles: [] }],
    ['tabs that are not all texts', { openFiles: ['a.md', 7] }, { openFiles: [] }],
    ['an active file as a number', { activeFile: 5 }, { activeFile: null }],
    ['texts as other values', { activeTheme: 3, currentDir: null, editorFont: [], templatesDir: {} }, { activeTheme: 'system', currentDir: '.', editorFont: 'DM Sans, Noto Sans SC, sans-serif', templatesDir: 'Templates' }],
  ])('drops %s to the default and keeps the fitting values', async (_name, bad, expected) => {
    localStorage.setItem(storeKey, recordText({ ...bad, dailyNotesDir: 'Journal' }));
    const state = (await loadStore()).getState();
    expect(state).toMatchObject({ ...expected, dailyNotesDir: 'Journal' });
  });

  it.each<[string, unknown]>([
    ['a list', ['zoom', 150]],
    ['a text', 'zoom'],
    ['null', null],
  ])('takes nothing from a state that is %s', async (_name, state) => {
    localStorage.setItem(storeKey, JSON.stringify({ state, version: 1 }));
    const store = await loadStore();
    expect(store.getState().zoom).toBe(100);
    expect(Object.keys(store.getState())).not.toContain('0');
  });

  it('takes no field that is not stored, nor a member that is no field', async () => {
    localStorage.setItem(storeKey, recordText({ isSidebarOpen: false, isSourceMode: true, openFile: 'oops', unknown: 1 }));
    const store = await loadStore();
    expect(store.getState()).toMatchObject({ isSidebarOpen: true, isSourceMode: false });
    expect(store.getState()).not.toHaveProperty('unknown');
    store.getState().openFile('a.md');
    expect(store.getState().openFiles).toStrictEqual(['a.md']);
  });
});

describe('untitled documents after a restart', () => {
  it.each<[string, { openFiles: string[]; activeFile: string | null }, { openFiles: string[]; activeFile: string | null }]>([
    [
      'an active untitled document',
      { openFiles: ['/n/a.md', '未保存文档1.md', '/n/b.md', '未保存文档12.md'], activeFile: '未保存文档1.md' },
      { openFiles: ['/n/a.md', '/n/b.md'], activeFile: null },
    ],
    [
      'an inactive untitled document',
      { openFiles: ['未保存文档2.md', '/n/a.md'], activeFile: '/n/a.md' },
      { openFiles: ['/n/a.md'], activeFile: '/n/a.md' },
    ],
    [
      'files on disk that only look alike',
      { openFiles: ['/n/未保存文档1.md', '/n/未保存文档1.md.bak'], activeFile: '/n/未保存文档1.md' },
      { openFiles: ['/n/未保存文档1.md', '/n/未保存文档1.md.bak'], activeFile: '/n/未保存文档1.md' },
    ],
  ])('are dropped from the tabs and the active file: %s', async (_name, stored, expected) => {
    localStorage.setItem(storeKey, recordText(stored));
    const { openFiles, activeFile } = (await loadStore()).getState();
    expect({ openFiles, activeFile }).toStrictEqual(expected);
  });

  it('are never named in the record, also an imported one with a path for a name', async () => {
    const store = await loadStore();
    store.getState().openFile('/n/a.md');
    store.getState().newFile();
    store.setState((state) => ({
      openFiles: [...state.openFiles, '/n/report.md'],
      activeFile: '/n/report.md',
      unsavedFiles: { ...state.unsavedFiles, '/n/report.md': '' },
    }));
    const { openFiles, activeFile } = JSON.parse(localStorage.getItem(storeKey) as string).state;
    expect({ openFiles, activeFile }).toStrictEqual({ openFiles: ['/n/a.md'], activeFile: null });
    store.getState().renameFile('/n/report.md', '/n/saved.md');
    expect(JSON.parse(localStorage.getItem(storeKey) as string).state.activeFile).toBe('/n/saved.md');
  });

  it('are not restored after a restart, and their numbers start over', async () => {
    const first = await loadStore();
    first.getState().openFile('/n/a.md');
    first.getState().newFile();
    const store = await loadStore();
    expect(store.getState().openFiles).toStrictEqual(['/n/a.md']);
    store.getState().newFile();
    expect(store.getState().openFiles).toStrictEqual(['/n/a.md', '未保存文档1.md']);
  });
});

describe('documents after a restart', () => {
  type Documents = { openFiles?: string[]; activeFile?: string | null; currentDir?: string };
  it.each<[string, Documents, Documents]>([
    [
      'an active file that has no tab',
      { openFiles: ['/n/a.md'], activeFile: '/n/b.md' },
      { openFiles: ['/n/a.md'], activeFile: null },
    ],
    ['an active file without any tabs', { activeFile: '/n/b.md' }, { openFiles: [], activeFile: null }],
    [
      'tabs and an active file relative to the working folder',
      { openFiles: ['./a.md', '/n/b.md', 'c.md', '../d.md'], activeFile: './a.md', currentDir: './docs' },
      { openFiles: ['/n/b.md'], activeFile: null, currentDir: '.' },
    ],
    [
      'absolute paths, Windows ones included',
      { openFiles: ['/n/a.md', 'C:\\n\\b.md', '\\\\server\\share\\c.md'], activeFile: 'C:\\n\\b.md', currentDir: '/n' },
      { openFiles: ['/n/a.md', 'C:\\n\\b.md', '\\\\server\\share\\c.md'], activeFile: 'C:\\n\\b.md', currentDir: '/n' },
    ],
  ])('keep only absolute paths, and an active file among the tabs: %s', async (_name, stored, expected) => {
    localStorage.setItem(storeKey, recordText(stored));
    const { openFiles, activeFile, currentDir } = (await loadStore()).getState();
    expect({ openFiles, activeFile, currentDir }).toMatchObject(expected);
  });
});

describe('paths in the record', () => {
  afterEach(() => {
    delete window.__norvaneWorkingFolder;
  });

  it.each<[string, string | undefined, Record<string, unknown>]>([
    [
      'resolves the relative ones against the working folder',
      '/home/me',
      { openFiles: ['/home/me/a.md', '/n/b.md', '/home/me/docs/c.md'], activeFile: '/home/me/docs/c.md', currentDir: '/home/me/docs' },
    ],
    [
      'resolves them against a working folder at the root',
      '/',
      { openFiles: ['/a.md', '/n/b.md', '/docs/c.md'], activeFile: '/docs/c.md', currentDir: '/docs' },
    ],
    [
      'leaves the relative ones out without a working folder',
      undefined,
      { openFiles: ['/n/b.md'], activeFile: null, currentDir: '.' },
    ],
  ])('%s', async (_name, folder, expected) => {
    if (folder !== undefined) window.__norvaneWorkingFolder = folder;
    const store = await loadStore();
    const s = store.getState();
    s.openFile('./a.md');
    s.openFile('/n/b.md');
    s.openFile('docs/c.md');
    s.setCurrentDir('./docs');
    const { openFiles, activeFile, currentDir } = JSON.parse(localStorage.getItem(storeKey) as string).state;
    expect({ openFiles, activeFile, currentDir }).toStrictEqual(expected);
    expect(store.getState().openFiles).toStrictEqual(['./a.md', '/n/b.md', 'docs/c.md']);
  });

  it('keeps no current folder as it is', async () => {
    window.__norvaneWorkingFolder = '/home/me';
    const store = await loadStore();
    store.getState().setCurrentDir('');
    expect(JSON.parse(localStorage.getItem(storeKey) as string).state.currentDir).toBe('');
    expect((await loadStore()).getState().currentDir).toBe('');
  });
});

describe('clearCache', () => {
  it("removes the store's record and the migration marker, and nothing else", async () => {
    localStorage.setItem('norvane:errorlog', '[]');
    const store = await loadStore();
    store.getState().setZoom(120);
    expect(localStorage.getItem('norvane:store:migrated')).toBe('1');
    // jsdom cannot reload and says so on the test output; the removal is what
    // is checked here.
    store.getState().clearCache();
    expect(localStorage.getItem(storeKey)).toBeNull();
    expect(localStorage.getItem('norvane:store:migrated')).toBeNull();
    expect(localStorage.getItem('norvane:errorlog')).toBe('[]');
  });
});
