import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { AppStore, FilesSlice } from '../../ui/store/types';

// The store reads storage when its module is evaluated, so every test gets a
// fresh module over empty storage.
async function loadStore() {
  vi.resetModules();
  return (await import('../../ui/store/useAppStore')).useAppStore;
}

let store: Awaited<ReturnType<typeof loadStore>>;

beforeEach(async () => {
  localStorage.clear();
  store = await loadStore();
});

type Files = Pick<FilesSlice, 'openFiles' | 'activeFile'>;
const files = (): Files => ({ openFiles: store.getState().openFiles, activeFile: store.getState().activeFile });

describe('openFile', () => {
  it.each<[string, Files, string, Files]>([
    ['appends a new path and activates it', { openFiles: ['a.md'], activeFile: 'a.md' }, 'b.md', { openFiles: ['a.md', 'b.md'], activeFile: 'b.md' }],
    ['only activates a path already open', { openFiles: ['a.md', 'b.md', 'c.md'], activeFile: 'c.md' }, 'a.md', { openFiles: ['a.md', 'b.md', 'c.md'], activeFile: 'a.md' }],
    ['tells paths apart by exact text', { openFiles: ['a.md'], activeFile: 'a.md' }, 'A.md', { openFiles: ['a.md', 'A.md'], activeFile: 'A.md' }],
    ['does not normalise separators', { openFiles: ['C:\\n\\a.md'], activeFile: null }, 'C:/n/a.md', { openFiles: ['C:\\n\\a.md', 'C:/n/a.md'], activeFile: 'C:/n/a.md' }],
    ['opens the first document', { openFiles: [], activeFile: null }, 'a.md', { openFiles: ['a.md'], activeFile: 'a.md' }],
  ])('%s', (_name, before, path, after) => {
    store.setState(before);
    store.getState().openFile(path);
    expect(files()).toStrictEqual(after);
  });
});

describe('closeFile', () => {
  it.each<[string, Files, string, Files]>([
    ['active middle tab: its left neighbour', { openFiles: ['A', 'B', 'C'], activeFile: 'B' }, 'B', { openFiles: ['A', 'C'], activeFile: 'A' }],
    ['active first tab: the new first tab', { openFiles: ['A', 'B', 'C'], activeFile: 'A' }, 'A', { openFiles: ['B', 'C'], activeFile: 'B' }],
    ['active last tab: its left neighbour', { openFiles: ['A', 'B', 'C'], activeFile: 'C' }, 'C', { openFiles: ['A', 'B'], activeFile: 'B' }],
    ['last remaining tab: none', { openFiles: ['A'], activeFile: 'A' }, 'A', { openFiles: [], activeFile: null }],
    ['inactive tab: the active one stays', { openFiles: ['A', 'B', 'C'], activeFile: 'A' }, 'C', { openFiles: ['A', 'B'], activeFile: 'A' }],
    ['every occurrence goes; the first one decides', { openFiles: ['A', 'B', 'A', 'C'], activeFile: 'A' }, 'A', { openFiles: ['B', 'C'], activeFile: 'B' }],
    ['active path without a tab: the first tab', { openFiles: ['A', 'B'], activeFile: 'X' }, 'X', { openFiles: ['A', 'B'], activeFile: 'A' }],
    ['path not open and not active: nothing moves', { openFiles: ['A', 'B'], activeFile: 'B' }, 'X', { openFiles: ['A', 'B'], activeFile: 'B' }],
  ])('%s', (_name, before, path, after) => {
    store.setState(before);
    store.getState().closeFile(path);
    expect(files()).toStrictEqual(after);
  });

  it('drops the untitled text with its tab and keeps the remembered encoding', () => {
    store.setState({ openFiles: ['未保存文档1.md', 'a.md'], activeFile: 'a.md', unsavedFiles: { '未保存文档1.md': '', 'other.md': 'x' } });
    store.getState().setFileEncoding('未保存文档1.md', 'GBK');
    store.getState().closeFile('未保存文档1.md');
    expect(store.getState().unsavedFiles).toStrictEqual({ 'other.md': 'x' });
    expect(store.getState().fileEncodings).toStrictEqual({ '未保存文档1.md': 'GBK' });
  });
});

describe('newFile', () => {
  it.each<[string, string[], string]>([
    ['the first untitled document', [], '未保存文档1.md'],
    ['fills a gap', ['未保存文档1.md', '未保存文档3.md'], '未保存文档2.md'],
    ['follows the highest number', ['未保存文档2.md', '未保存文档1.md'], '未保存文档3.md'],
    ['reads leading zeros as a decimal number', ['未保存文档01.md'], '未保存文档2.md'],
    ['ignores the number 0', ['未保存文档0.md'], '未保存文档1.md'],
    [
      'ignores names that do not match the whole pattern',
      ['未保存文档.md', '未保存文档1.MD', '未保存文档1.md.bak', 'x/未保存文档1.md', '未保存文档一.md', 'notes.md'],
      '未保存文档1.md',
    ],
  ])('%s', (_name, untitled, expected) => {
    const unsavedFiles = Object.fromEntries(untitled.map((name) => [name, '']));
    store.setState({ openFiles: ['a.md'], activeFile: 'a.md', unsavedFiles });
    store.getState().newFile();
    const state = store.getState();
    expect(state.openFiles).toStrictEqual(['a.md', expected]);
    expect(state.activeFile).toBe(expected);
    expect(state.unsavedFiles).toStrictEqual({ ...unsavedFiles, [expected]: '' });
  });

  it('gives a closed number out again and looks only at untitled documents', () => {
    const { newFile, closeFile } = store.getState();
    newFile();
    newFile();
    newFile();
    closeFile('未保存文档2.md');
    newFile();
    expect(store.getState().openFiles).toStrictEqual(['未保存文档1.md', '未保存文档3.md', '未保存文档2.md']);

    store.setState({ openFiles: ['未保存文档1.md'], activeFile: '未保存文档1.md', unsavedFiles: {} });
    newFile();
    expect(store.getState().openFiles).toStrictEqual(['未保存文档1.md', '未保存文档1.md']);
  });
});

describe('renameFile', () => {
  type RenameCase = Files & { unsavedFiles: Record<string, string> };
  it.each<[string, RenameCase, [string, string], RenameCase]>([
    [
      'the middle tab keeps its place and stays active',
      { openFiles: ['a.md', 'b.md', 'c.md'], activeFile: 'b.md', unsavedFiles: {} },
      ['b.md', 'B2.md'],
      { openFiles: ['a.md', 'B2.md', 'c.md'], activeFile: 'B2.md', unsavedFiles: {} },
    ],
    [
      'an inactive tab leaves the active one',
      { openFiles: ['a.md', 'b.md'], activeFile: 'a.md', unsavedFiles: {} },
      ['b.md', 'c.md'],
      { openFiles: ['a.md', 'c.md'], activeFile: 'a.md', unsavedFiles: {} },
    ],
    [
      'an untitled document becomes a document on disk',
      { openFiles: ['未保存文档1.md'], activeFile: '未保存文档1.md', unsavedFiles: { '未保存文档1.md': '', '未保存文档2.md': '' } },
      ['未保存文档1.md', '/notes/plan.md'],
      { openFiles: ['/notes/plan.md'], activeFile: '/notes/plan.md', unsavedFiles: { '未保存文档2.md': '' } },
    ],
    [
      'every occurrence is replaced in place',
      { openFiles: ['a.md', 'b.md', 'a.md'], activeFile: 'b.md', unsavedFiles: {} },
      ['a.md', 'z.md'],
      { openFiles: ['z.md', 'b.md', 'z.md'], activeFile: 'b.md', unsavedFiles: {} },
    ],
  ])('%s', (_name, before, [oldPath, newPath], after) => {
    store.setState(before);
    store.getState().renameFile(oldPath, newPath);
    const { openFiles, activeFile, unsavedFiles } = store.getState();
    expect({ openFiles, activeFile, unsavedFiles }).toStrictEqual(after);
  });
});

// The records of a rename or a deletion on disk: the tabs, the active one,
// the remembered encodings and the untitled names.
type PathCase = Files & Pick<FilesSlice, 'unsavedFiles' | 'fileEncodings'>;
const pathFields = (): PathCase => {
  const { openFiles, activeFile, unsavedFiles, fileEncodings } = store.getState();
  return { openFiles, activeFile, unsavedFiles, fileEncodings };
};
const untitled = { '未保存文档1.md': '' };

describe('movePath', () => {
  it.each<[string, PathCase, [string, string], PathCase]>([
    [
      'a folder takes every tab and encoding below it along, in place',
      {
        openFiles: ['/n/dir/a.md', '/n/dirt.md', '/n/dir/sub/b.md', '未保存文档1.md'],
        activeFile: '/n/dir/sub/b.md',
        unsavedFiles: untitled,
        fileEncodings: { '/n/dir/a.md': 'GBK', '/n/dirt.md': 'Big5', '/n/dir': 'UTF-8' },
      },
      ['/n/dir', '/n/box'],
      {
        openFiles: ['/n/box/a.md', '/n/dirt.md', '/n/box/sub/b.md', '未保存文档1.md'],
        activeFile: '/n/box/sub/b.md',
        unsavedFiles: untitled,
        fileEncodings: { '/n/box/a.md': 'GBK', '/n/dirt.md': 'Big5', '/n/box': 'UTF-8' },
      },
    ],
    [
      'an inactive tab follows; the active one stays',
      { openFiles: ['/n/a.md', '/n/b.md'], activeFile: '/n/a.md', unsavedFiles: {}, fileEncodings: {} },
      ['/n/b.md', '/n/c.md'],
      { openFiles: ['/n/a.md', '/n/c.md'], activeFile: '/n/a.md', unsavedFiles: {}, fileEncodings: {} },
    ],
    [
      'a tab and an encoding left on the new path (its file gone since) give way',
      { openFiles: ['/n/a.md', '/n/b.md'], activeFile: '/n/a.md', unsavedFiles: {}, fileEncodings: { '/n/b.md': 'GBK', '/n/b.md/x': 'Big5' } },
      ['/n/a.md', '/n/b.md'],
      { openFiles: ['/n/b.md'], activeFile: '/n/b.md', unsavedFiles: {}, fileEncodings: {} },
    ],
    [
      'an untitled name is never reached',
      { openFiles: ['未保存文档1.md'], activeFile: '未保存文档1.md', unsavedFiles: untitled, fileEncodings: { '未保存文档1.md': 'GBK' } },
      ['未保存文档1.md', 'x.md'],
      { openFiles: ['未保存文档1.md'], activeFile: '未保存文档1.md', unsavedFiles: untitled, fileEncodings: { '未保存文档1.md': 'GBK' } },
    ],
  ])('%s', (_name, before, [oldPath, newPath], after) => {
    store.setState(before);
    store.getState().movePath(oldPath, newPath);
    expect(pathFields()).toStrictEqual(after);
  });
});

describe('closePath', () => {
  const open = ['/n/dir/b.md', '/n/a.md', '/n/dirt.md', '/n/dir/sub/c.md', '未保存文档1.md'];
  it.each<[string, string | null, string, string | null]>([
    ['the active tab below the folder: its nearest left neighbour left', '/n/dir/sub/c.md', '/n/dir', '/n/dirt.md'],
    ['the active first tab: the new first tab', '/n/dir/b.md', '/n/dir', '/n/a.md'],
    ['an active tab elsewhere stays', '/n/a.md', '/n/dir', '/n/a.md'],
    ['the path itself', '/n/dirt.md', '/n/dirt.md', '/n/a.md'],
  ])('%s', (_name, activeFile, path, expectedActive) => {
    const fileEncodings = { '/n/dir/b.md': 'GBK', '/n/dirt.md': 'Big5' };
    store.setState({ openFiles: open, activeFile, unsavedFiles: untitled, fileEncodings });
    store.getState().closePath(path);
    const gone = (file: string) => file === path || file.startsWith(`${path}/`);
    expect(pathFields()).toStrictEqual({
      openFiles: open.filter((file) => !gone(file)),
      activeFile: expectedActive,
      unsavedFiles: untitled,
      fileEncodings: Object.fromEntries(Object.entries(fileEncodings).filter(([file]) => !gone(file))),
    });
  });

  it('closing the only tab leaves none active', () => {
    store.setState({ openFiles: ['/n/a.md'], activeFile: '/n/a.md' });
    store.getState().closePath('/n');
    expect(files()).toStrictEqual({ openFiles: [], activeFile: null });
  });
});

describe('setters and toggles', () => {
  type Call = (state: AppStore) => void;
  it.each<[string, Call, keyof AppStore, unknown]>([
    ['setActiveFile leaves the tabs', (s) => s.setActiveFile('x.md'), 'activeFile', 'x.md'],
    ['setCurrentDir keeps the text unchanged', (s) => s.setCurrentDir('D:\\Notes\\'), 'currentDir', 'D:\\Notes\\'],
    ['setActiveTheme', (s) => s.setActiveTheme('rose'), 'activeTheme', 'rose'],
    ['setZoom does not clamp', (s) => s.setZoom(500), 'zoom', 500],
    ['setEditorFont', (s) => s.setEditorFont('system-ui, sans-serif'), 'editorFont', 'system-ui, sans-serif'],
    ['setEditorFontSize', (s) => s.setEditorFontSize(30), 'editorFontSize', 30],
    ['setEditorLineHeight', (s) => s.setEditorLineHeight(2.25), 'editorLineHeight', 2.25],
    ['setEditorPageWidth', (s) => s.setEditorPageWidth(1000), 'editorPageWidth', 1000],
    ['setImagePathMode', (s) => s.setImagePathMode('absolute'), 'imagePathMode', 'absolute'],
    ['setLocale', (s) => s.setLocale('en'), 'locale', 'en'],
    ['setDefaultEditorMode', (s) => s.setDefaultEditorMode('source'), 'defaultEditorMode', 'source'],
    ['setAutoSave', (s) => s.setAutoSave(false), 'autoSave', false],
    ['setAutoSaveInterval', (s) => s.setAutoSaveInterval(60), 'autoSaveInterval', 60],
    ['setSidebarWidth does not clamp', (s) => s.setSidebarWidth(90), 'sidebarWidth', 90],
    ['setSearchQuery', (s) => s.setSearchQuery('todo'), 'searchQuery', 'todo'],
    ['setSearchResults', (s) => s.setSearchResults([{ path: 'a.md', title: 'a', snippet: 'todo', score: 1 }]), 'searchResults', [{ path: 'a.md', title: 'a', snippet: 'todo', score: 1 }]],
    ['setSearchOpen sets isSearchOpen', (s) => s.setSearchOpen(true), 'isSearchOpen', true],
    ['setDailyNotesDir', (s) => s.setDailyNotesDir('Journal'), 'dailyNotesDir', 'Journal'],
    ['setDailyNotesTemplate', (s) => s.setDailyNotesTemplate('# {{title}}\n'), 'dailyNotesTemplate', '# {{title}}\n'],
    ['setTemplatesDir', (s) => s.setTemplatesDir('Tpl'), 'templatesDir', 'Tpl'],
    ['toggleSourceMode', (s) => s.toggleSourceMode(), 'isSourceMode', true],
    ['toggleTypewriterMode', (s) => s.toggleTypewriterMode(), 'typewriterMode', true],
    ['toggleFocusMode', (s) => s.toggleFocusMode(), 'focusMode', true],
    ['toggleSidebar', (s) => s.toggleSidebar(), 'isSidebarOpen', false],
  ])('%s', (_name, call, field, value) => {
    const before = store.getState();
    call(before);
    const after = store.getState();
    expect(after[field]).toStrictEqual(value);
    const othersChanged = Object.keys(before).filter((key) => key !== field && !Object.is(before[key as keyof AppStore], after[key as keyof AppStore]));
    expect(othersChanged).toStrictEqual([]);
  });

  it('flips a toggle back on the second call', () => {
    store.getState().toggleFocusMode();
    store.getState().toggleFocusMode();
    expect(store.getState().focusMode).toBe(false);
  });

  it('setFileEncoding keeps the other entries', () => {
    store.getState().setFileEncoding('a.md', 'GBK');
    store.getState().setFileEncoding('b.md', 'UTF-16LE');
    store.getState().setFileEncoding('a.md', 'Big5');
    expect(store.getState().fileEncodings).toStrictEqual({ 'a.md': 'Big5', 'b.md': 'UTF-16LE' });
  });
});
