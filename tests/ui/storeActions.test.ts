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
