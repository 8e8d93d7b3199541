import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/lib/invoke';
import { useToastStore } from '../../ui/kit/toastStore';
import { useAppStore } from '../../ui/store/useAppStore';
import { FileTree } from '../../ui/workspace/FileTree';
import { rowHeight } from '../../ui/lib/visibleRows';
import { FakeDisk } from './fileTreeDisk';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

let disk: FakeDisk;

beforeEach(() => {
  disk = new FakeDisk();
  vi.mocked(invoke).mockReset().mockImplementation(disk.answer as typeof invoke);
  useAppStore.setState({ locale: 'zh', currentDir: '.', activeFile: null, openFiles: [], unsavedFiles: {} });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const calls = (cmd: string) => vi.mocked(invoke).mock.calls.filter(([name]) => name === cmd).map(([, args]) => args);
const rows = () => screen.queryAllByTestId('file-tree-entry');
const rowNames = () => rows().map((row) => row.textContent);
const row = (name: string) => rows().find((candidate) => candidate.textContent === name) as HTMLElement;
const settle = () => act(async () => {});

async function showTree() {
  render(<FileTree />);
  await settle();
}

describe('FileTree folder view', () => {
  it('lists the working folder at the first start, folders and documents only, in the order answered', async () => {
    disk.folder('.', [
      'B/',
      'a/',
      'NOTES.MD',
      'a.markdown',
      'b.txt',
      'c.md',
      'd.docx',
      { is_dir: false, is_file: false, name: 'link.md', path: './link.md' },
      { is_dir: false, is_file: false, name: 'junction', path: './junction' },
    ]);
    await showTree();
    expect(calls('list_directory')).toEqual([{ path: '.' }]);
    expect(rowNames()).toEqual(['B', 'a', 'c.md', 'd.docx']);
    expect(rows().map((element) => element.dataset.kind)).toEqual(['folder', 'folder', 'document', 'document']);
    expect(screen.getByTestId('file-tree-path').textContent).toBe('.');
  });

  it('shows the loading text until the listing answers', async () => {
    disk.folder('.', ['a.md']);
    render(<FileTree />);
    expect(screen.getByTestId('file-tree-loading').textContent).toBe('加载中...');
    await settle();
    expect(screen.queryByTestId('file-tree-loading')).toBeNull();
  });

  it.each([
    ['a folder without documents', ['notes.txt', { is_dir: false, is_file: false, name: 'x.md', path: '/w/x.md' }], '未找到 Markdown 文件'],
    ['a folder that cannot be listed', undefined, '无法列出此文件夹：Path not found: /w'],
  ] as const)('shows %s as such', async (_case, shapes, shown) => {
    if (shapes) disk.folder('/w', [...shapes]);
    useAppStore.setState({ currentDir: '/w' });
    await showTree();
    expect(rows()).toEqual([]);
    expect(screen.getByTestId('file-tree-folder').textContent).toBe(shown);
  });

  it('shows the reason of a folder gone since it was listed, and its rows again once it is back', async () => {
    disk.folder('/w', ['a.md']);
    useAppStore.setState({ currentDir: '/w', locale: 'en' });
    await showTree();
    expect(rowNames()).toEqual(['a.md']);
    disk.folders.delete('/w');
    fireEvent.click(screen.getByTitle('Refresh'));
    await settle();
    expect(screen.getByTestId('file-tree-folder').textContent).toBe('This folder cannot be listed: Path not found: /w');
    disk.folder('/w', ['b.md']);
    fireEvent.click(screen.getByTitle('Refresh'));
    await settle();
    expect(rowNames()).toEqual(['b.md']);
  });

  it('enters a folder on click and opens a document with openFile', async () => {
    disk.folder('/home/me', ['notes/', 'top.md']).folder('/home/me/notes', ['plan.md', 'todo.docx']);
    useAppStore.setState({ currentDir: '/home/me' });
    await showTree();
    fireEvent.click(row('notes'));
    await settle();
    expect(useAppStore.getState().currentDir).toBe('/home/me/notes');
    expect(rowNames()).toEqual(['plan.md', 'todo.docx']);

    fireEvent.click(row('todo.docx'));
    fireEvent.click(row('plan.md'));
    expect(useAppStore.getState().openFiles).toEqual(['/home/me/notes/todo.docx', '/home/me/notes/plan.md']);
    expect(useAppStore.getState().activeFile).toBe('/home/me/notes/plan.md');
    expect(row('plan.md').getAttribute('aria-current')).toBe('true');
    expect(row('todo.docx').getAttribute('aria-current')).toBeNull();
  });

  it.each([
    ['/home/me/notes', '/home/me'],
    ['/home', '/'],
    ['C:\\Users\\me\\Notes', 'C:\\Users\\me'],
    ['C:\\Users', 'C:\\'],
  ])('goes up from %j to %j and lists it', async (from, to) => {
    disk.folder(from, []).folder(to, ['x.md']);
    useAppStore.setState({ currentDir: from });
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: 'Go up' }));
    await settle();
    expect(useAppStore.getState().currentDir).toBe(to);
    expect(calls('list_directory').at(-1)).toEqual({ path: to });
    expect(rowNames()).toEqual(['x.md']);
  });

  it.each(['.', 'C:\\', '/'])('goes up from %j to This PC, keeping the folder', async (from) => {
    disk.folder(from, []);
    useAppStore.setState({ currentDir: from });
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: 'Go up' }));
    await settle();
    expect(screen.getByTestId('file-tree-this-pc')).toBeTruthy();
    expect(useAppStore.getState().currentDir).toBe(from);
    expect(screen.queryByRole('button', { name: 'Go up' })).toBeNull();
  });

  it('shortens a long path in the path bar and keeps the whole path as its tooltip', async () => {
    const folder = 'C:\\Users\\me\\Notes\\2024';
    disk.folder(folder, []);
    useAppStore.setState({ currentDir: folder });
    await showTree();
    const path = screen.getByTestId('file-tree-path');
    expect([path.textContent, path.title]).toEqual(['C:\\...\\Notes\\2024', folder]);
  });

  it('lists the folder again on Refresh', async () => {
    disk.folder('/w', ['a.md']);
    useAppStore.setState({ currentDir: '/w' });
    await showTree();
    disk.folder('/w', ['a.md', 'b.md']);
    fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
    await settle();
    expect(rowNames()).toEqual(['a.md', 'b.md']);
  });
});

describe('FileTree folder of many documents', () => {
  const count = 10_000;
  const name = (index: number) => `note-${String(index).padStart(5, '0')}.md`;

  beforeEach(() => {
    disk.folder('/many', Array.from({ length: count }, (_, index) => name(index)));
    useAppStore.setState({ currentDir: '/many' });
  });

  const focusedName = () => (document.activeElement as HTMLElement).textContent;

  it('builds only the rows near the viewport, each in its place in the whole list', async () => {
    await showTree();
    expect(rows().length).toBeGreaterThan(0);
    expect(rows().length).toBeLessThan(100);
    expect(rowNames()[0]).toBe(name(0));
    const list = rows()[0].parentElement as HTMLElement;
    expect(list.style.height).toBe(`${count * rowHeight}px`);
    expect(rows().map((row) => row.style.top)).toEqual(rows().map((_, index) => `${index * rowHeight}px`));
  });

  it.each([
    { keys: ['End'], to: count - 1 },
    { keys: ['End', 'ArrowUp'], to: count - 2 },
    { keys: ['ArrowDown', 'ArrowDown'], to: 2 },
    { keys: ['End', 'Home'], to: 0 },
    { keys: ['ArrowUp'], to: 0 },
    { keys: ['End', 'ArrowDown'], to: count - 1 },
  ])('moves the focus with $keys to row $to, built or not', async ({ keys, to }) => {
    await showTree();
    act(() => rows()[0].focus());
    for (const key of keys) fireEvent.keyDown(document.activeElement as HTMLElement, { key });
    await settle();
    expect(focusedName()).toBe(name(to));
    expect((document.activeElement as HTMLElement).style.top).toBe(`${to * rowHeight}px`);
  });

  it('opens the menu and the document of a row reached by the keys', async () => {
    await showTree();
    act(() => rows()[0].focus());
    fireEvent.keyDown(document.activeElement as HTMLElement, { key: 'End' });
    await settle();
    const last = document.activeElement as HTMLElement;
    fireEvent.contextMenu(last);
    expect(screen.getByTestId('file-tree-menu')).toBeTruthy();
    fireEvent.click(last);
    expect(useAppStore.getState().activeFile).toBe(`/many/${name(count - 1)}`);
  });
});

describe('FileTree This PC view', () => {
  beforeEach(() => {
    disk.drives = [
      { name: 'C:', path: 'C:\\', drive_type: 'Fixed' },
      { name: 'E:', path: 'E:\\', drive_type: 'CD-ROM' },
    ];
    disk.userFolders = [
      { name: 'Documents', path: 'C:\\Users\\me\\Documents', folder_type: 'Documents' },
      { name: 'Music', path: 'D:\\Music', folder_type: 'Music' },
      { name: 'Scans', path: 'C:\\Scans', folder_type: 'Scans' },
    ];
  });

  const drives = () => screen.queryAllByTestId('file-tree-drive');
  const userFolders = () => screen.queryAllByTestId('file-tree-user-folder');

  it('starts in This PC when the folder is empty and lists drives and user folders', async () => {
    useAppStore.setState({ currentDir: '' });
    await showTree();
    expect(calls('list_directory')).toEqual([]);
    expect(drives().map((drive) => drive.textContent)).toEqual(['C: (C:\\)', 'E: (E:\\)']);
    expect(userFolders().map((folder) => folder.textContent)).toEqual(['文档', '音乐', 'Scans']);
    expect(screen.queryByRole('button', { name: 'Go up' })).toBeNull();
  });

  it('enters a drive or a user folder in the folder view', async () => {
    disk.folder('C:\\', ['Users/', 'readme.md']).folder('D:\\Music', ['lyrics.md']);
    useAppStore.setState({ currentDir: '' });
    await showTree();
    fireEvent.click(drives()[0]);
    await settle();
    expect(useAppStore.getState().currentDir).toBe('C:\\');
    expect(rowNames()).toEqual(['Users', 'readme.md']);

    fireEvent.click(screen.getByTestId('file-tree-this-pc-button'));
    await settle();
    expect(useAppStore.getState().currentDir).toBe('C:\\');
    fireEvent.click(userFolders()[1]);
    await settle();
    expect(rowNames()).toEqual(['lyrics.md']);
  });

  it('shows "..." and no user folders when either list fails', async () => {
    const answer = disk.answer;
    vi.mocked(invoke).mockImplementation((async (cmd: string, args?: unknown) => {
      if (cmd === 'get_user_folders') throw 'no folders';
      return answer(cmd, args);
    }) as typeof invoke);
    useAppStore.setState({ currentDir: '' });
    await showTree();
    expect(drives()).toEqual([]);
    expect(userFolders()).toEqual([]);
    expect(within(screen.getByTestId('file-tree-this-pc')).getByText('...')).toBeTruthy();
  });
});

describe('FileTree open dialogs', () => {
  beforeEach(() => {
    disk.folder('/w', []).folder('/elsewhere', ['far.md']);
    useAppStore.setState({ currentDir: '/w' });
  });

  it('opens a chosen document without changing the folder', async () => {
    disk.dialogAnswer = '/elsewhere/read.markdown';
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: 'Open file' }));
    await settle();
    expect(calls('plugin:dialog|open')).toEqual([
      { options: { multiple: false, filters: [{ name: 'Documents', extensions: ['md', 'markdown', 'docx'] }] } },
    ]);
    expect(useAppStore.getState().activeFile).toBe('/elsewhere/read.markdown');
    expect(useAppStore.getState().currentDir).toBe('/w');
  });

  it('enters a chosen folder', async () => {
    disk.dialogAnswer = '/elsewhere';
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: 'Open folder' }));
    await settle();
    expect(calls('plugin:dialog|open')).toEqual([{ options: { directory: true, multiple: false } }]);
    expect(useAppStore.getState().currentDir).toBe('/elsewhere');
    expect(rowNames()).toEqual(['far.md']);
  });

  it('does nothing when the dialog is cancelled', async () => {
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: 'Open file' }));
    fireEvent.click(screen.getByRole('button', { name: 'Open folder' }));
    await settle();
    expect(useAppStore.getState()).toMatchObject({ activeFile: null, openFiles: [], currentDir: '/w' });
  });

  it.each([
    ['Open file', 'Open file dialog failed:', '无法打开文件选择对话框: dialog broke'],
    ['Open folder', 'Open folder dialog failed:', '无法打开文件夹选择对话框: dialog broke'],
  ])('writes a failing %s dialog to the console and shows it in a toast', async (button, text, shown) => {
    useToastStore.setState({ toast: null });
    const answer = disk.answer;
    vi.mocked(invoke).mockImplementation((async (cmd: string, args?: unknown) => {
      if (cmd === 'plugin:dialog|open') throw 'dialog broke';
      return answer(cmd, args);
    }) as typeof invoke);
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    await showTree();
    fireEvent.click(screen.getByRole('button', { name: button }));
    await settle();
    expect(consoleError.mock.calls).toEqual([[text, 'dialog broke']]);
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: shown });
    expect(useAppStore.getState()).toMatchObject({ activeFile: null, currentDir: '/w' });
  });
});
