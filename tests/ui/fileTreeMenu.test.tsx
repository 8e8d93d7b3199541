import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { renderHook } from '@testing-library/react';
import {
  flushPendingSave,
  heldEdits,
  saveActiveDocument,
  setDocumentPath,
  setDocumentText,
  unsavedDocuments,
  useAutoSave,
} from '../../ui/editor/document/documentState';
import { contentDigest } from '../../ui/lib/contentDigest';
import { invoke } from '../../ui/lib/invoke';
import { useToastStore } from '../../ui/kit/toastStore';
import { useAppStore } from '../../ui/store/useAppStore';
import { FileTree } from '../../ui/workspace/FileTree';
import { FakeDisk } from './fileTreeDisk';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

let disk: FakeDisk;
let consoleError: MockInstance<typeof console.error>;

beforeEach(() => {
  disk = new FakeDisk().folder('/notes', ['sub/', 'a.md', 'b.txt', 'c.md']).folder('/notes/sub', ['in.md']);
  vi.mocked(invoke).mockReset().mockImplementation(disk.answer as typeof invoke);
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  useToastStore.setState({ toast: null });
  useAppStore.setState({ locale: 'zh', currentDir: '/notes', activeFile: null, openFiles: [], unsavedFiles: {} });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const changes = ['write_file', 'create_directory', 'rename_path', 'delete_file'];
const changeCalls = () => vi.mocked(invoke).mock.calls.filter(([name]) => changes.includes(name));
const listings = () => vi.mocked(invoke).mock.calls.filter(([name]) => name === 'list_directory').length;
const rows = () => screen.queryAllByTestId('file-tree-entry');
const rowNames = () => rows().map((row) => row.textContent);
// The toast on screen as the user reads it, or null.
const shownToast = () => {
  const toast = useToastStore.getState().toast;
  return toast && { kind: toast.kind, text: toast.text };
};
const row = (name: string) => rows().find((candidate) => candidate.textContent === name) as HTMLElement;
const settle = () => act(async () => {});
const answerPrompt = (answer: string | null) => vi.spyOn(window, 'prompt').mockReturnValue(answer);
// The page's confirm answers a promise in the program.
const answerConfirm = (yes: boolean) =>
  vi.spyOn(window, 'confirm').mockImplementation(() => Promise.resolve(yes) as unknown as boolean);

// The document at `path` is loaded and active, with `text` typed into it
// and its auto save waiting; answers the auto save.
function pendingEdit(path: string, text: string) {
  useAppStore.setState({ activeFile: path, openFiles: [...new Set([...useAppStore.getState().openFiles, path])] });
  setDocumentPath(path);
  setDocumentText(text);
  const autoSave = renderHook(() => useAutoSave(path)).result.current;
  autoSave.scheduleSave();
  return autoSave;
}

async function showTree() {
  render(<FileTree />);
  await settle();
}

async function choose(rowName: string, itemTestId: string) {
  fireEvent.contextMenu(row(rowName), { clientX: 40, clientY: 60 });
  fireEvent.click(screen.getByTestId(itemTestId));
  await settle();
}

describe('FileTree context menu', () => {
  it('opens at the pointer in place of the web view menu and closes on a press outside', async () => {
    await showTree();
    const shown = fireEvent.contextMenu(row('a.md'), { clientX: 40, clientY: 60 });
    expect(shown).toBe(false);
    const menu = screen.getByTestId('file-tree-menu');
    expect(menu.style.left).toBe('40px');
    expect(menu.style.top).toBe('60px');
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['新建文件', '新建文件夹', '重命名', '删除']);

    fireEvent.mouseDown(screen.getByTestId('file-tree-menu-rename'));
    expect(screen.queryByTestId('file-tree-menu')).not.toBeNull();
    fireEvent.mouseDown(document.body);
    expect(screen.queryByTestId('file-tree-menu')).toBeNull();
  });

  it('closes when an item is chosen, even when the prompt is cancelled', async () => {
    answerPrompt(null);
    await showTree();
    await choose('a.md', 'file-tree-menu-new-file');
    expect(screen.queryByTestId('file-tree-menu')).toBeNull();
    expect(changeCalls()).toEqual([]);
  });
});

describe('FileTree new file and new folder', () => {
  // [row, menu item, typed name, command, arguments, folder, names listed there afterwards]
  it.each([
    ['a.md', 'file-tree-menu-new-file', 'd.md', 'write_file', { path: '/notes/d.md', content: '' }, '/notes'],
    ['sub', 'file-tree-menu-new-file', 'd.md', 'write_file', { path: '/notes/sub/d.md', content: '' }, '/notes/sub'],
    ['a.md', 'file-tree-menu-new-folder', 'new-folder', 'create_directory', { path: '/notes/new-folder' }, '/notes'],
    ['sub', 'file-tree-menu-new-folder', 'deeper', 'create_directory', { path: '/notes/sub/deeper' }, '/notes/sub'],
  ])('on %s, %s named %j calls %s with %j', async (rowName, item, name, cmd, args, folder) => {
    const prompt = answerPrompt(name);
    await showTree();
    const listedBefore = listings();
    await choose(rowName, item);
    expect(changeCalls()).toEqual([[cmd, args]]);
    expect(prompt.mock.calls[0][1]).toBe(cmd === 'write_file' ? 'new-file.md' : 'new-folder');
    expect(disk.names(folder)).toContain(name);
    expect(listings()).toBeGreaterThan(listedBefore);
    expect(consoleError).not.toHaveBeenCalled();
  });

  it('shows a new file of the current folder after the reload, and does not open it', async () => {
    answerPrompt('d.md');
    await showTree();
    await choose('c.md', 'file-tree-menu-new-file');
    expect(rowNames()).toEqual(['sub', 'a.md', 'c.md', 'd.md']);
    expect(useAppStore.getState().openFiles).toEqual([]);
  });

  it('asks with the translated texts', async () => {
    const prompt = answerPrompt(null);
    await showTree();
    await choose('a.md', 'file-tree-menu-new-file');
    await choose('a.md', 'file-tree-menu-new-folder');
    expect(prompt.mock.calls).toEqual([
      ['新文件名', 'new-file.md'],
      ['新文件夹名', 'new-folder'],
    ]);
  });

  it('leaves an existing file untouched, even one the view hides', async () => {
    answerPrompt('b.txt');
    await showTree();
    const listedBefore = listings();
    await choose('a.md', 'file-tree-menu-new-file');
    expect(changeCalls()).toEqual([]);
    expect(disk.contents.get('/notes/b.txt')).toBe('text of b.txt');
    expect(consoleError.mock.calls).toEqual([['Create file failed:', 'File already exists: /notes/b.txt']]);
    expect(shownToast()).toEqual({ kind: 'error', text: '新建文件失败: File already exists: /notes/b.txt' });
    // Only the existence check listed the folder; the view was not reloaded.
    expect(listings()).toBe(listedBefore + 1);
  });

  it('writes a refused new folder to the console and keeps the list', async () => {
    answerPrompt('sub');
    await showTree();
    const listedBefore = listings();
    await choose('a.md', 'file-tree-menu-new-folder');
    expect(consoleError.mock.calls).toEqual([['Create folder failed:', 'IO error: Path already exists: /notes/sub']]);
    expect(shownToast()).toEqual({ kind: 'error', text: '新建文件夹失败: IO error: Path already exists: /notes/sub' });
    expect(listings()).toBe(listedBefore);
    expect(rowNames()).toEqual(['sub', 'a.md', 'c.md']);
  });

  it('joins names into a Windows folder with its separator', async () => {
    disk.folder('C:\\', ['top.md']).folder('C:\\notes', ['a.md']);
    answerPrompt('n.md');
    useAppStore.setState({ currentDir: 'C:\\' });
    await showTree();
    await choose('top.md', 'file-tree-menu-new-file');
    expect(changeCalls()).toEqual([['write_file', { path: 'C:\\n.md', content: '' }]]);
  });
});

describe('FileTree names that would leave the folder', () => {
  // [menu item, console text]
  const actions = [
    ['file-tree-menu-new-file', 'Create file failed:'],
    ['file-tree-menu-new-folder', 'Create folder failed:'],
    ['file-tree-menu-rename', 'Rename failed:'],
  ] as const;
  const names = ['../evil.md', 'deep/x.md', '..\\evil.md', '.', '..'];

  it.each(actions.flatMap(([item, text]) => names.map((name) => [item, name, text])))(
    '%s refuses %j',
    async (item, name, text) => {
      answerPrompt(name);
      await showTree();
      await choose('a.md', item);
      expect(changeCalls()).toEqual([]);
      expect(consoleError).toHaveBeenCalledTimes(1);
      expect(consoleError.mock.calls[0][0]).toBe(text);
      expect(String(consoleError.mock.calls[0][1])).toContain(`"${name}"`);
      expect(shownToast()?.text).toContain(`"${name}"`);
    },
  );
});

describe('FileTree rename', () => {
  it('moves every tab at or under the renamed entry, active or not, in place', async () => {
    const tabs = ['/notes/c.md', '/notes/a.md', '/notes/sub/in.md'];
    useAppStore.setState({ openFiles: tabs, activeFile: '/notes/a.md' });
    const prompt = answerPrompt('z.md');
    await showTree();
    await choose('a.md', 'file-tree-menu-rename');
    expect(prompt.mock.calls).toEqual([['重命名为', 'a.md']]);
    expect(changeCalls()).toEqual([['rename_path', { oldPath: '/notes/a.md', newPath: '/notes/z.md' }]]);
    expect(useAppStore.getState()).toMatchObject({ openFiles: ['/notes/c.md', '/notes/z.md', '/notes/sub/in.md'], activeFile: '/notes/z.md' });
    expect(rowNames()).toEqual(['sub', 'c.md', 'z.md']);

    answerPrompt('y.md');
    await choose('c.md', 'file-tree-menu-rename');
    answerPrompt('box');
    await choose('sub', 'file-tree-menu-rename');
    expect(useAppStore.getState()).toMatchObject({ openFiles: ['/notes/y.md', '/notes/z.md', '/notes/box/in.md'], activeFile: '/notes/z.md' });
    expect(rowNames()).toEqual(['z.md', 'y.md', 'box']);
  });

  it('writes the edit still waiting under the old name before renaming, and nothing there afterwards', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      const autoSave = pendingEdit('/notes/a.md', 'typed');
      answerPrompt('z.md');
      await showTree();
      await choose('a.md', 'file-tree-menu-rename');
      expect(changeCalls()).toEqual([
        ['write_file', { path: '/notes/a.md', content: 'typed' }],
        ['rename_path', { oldPath: '/notes/a.md', newPath: '/notes/z.md' }],
      ]);
      setDocumentText('typed more');
      autoSave.scheduleSave();
      await act(() => vi.advanceTimersByTimeAsync(10_000));
      // Written over only while the renamed file holds what was written as a.md.
      expect(changeCalls().slice(2)).toEqual([['write_file', { path: '/notes/z.md', content: 'typed more', diskDigest: contentDigest('typed') }]]);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([null, '', 'a.md'])('does nothing for the answer %j', async (answer) => {
    answerPrompt(answer);
    await showTree();
    await choose('a.md', 'file-tree-menu-rename');
    expect(changeCalls()).toEqual([]);
  });

  it('writes a refused rename to the console and keeps the list', async () => {
    answerPrompt('c.md');
    await showTree();
    const listedBefore = listings();
    await choose('a.md', 'file-tree-menu-rename');
    expect(consoleError.mock.calls).toEqual([['Rename failed:', 'IO error: Target already exists: /notes/c.md']]);
    expect(shownToast()).toEqual({ kind: 'error', text: '重命名失败: IO error: Target already exists: /notes/c.md' });
    expect(listings()).toBe(listedBefore);
  });
});

describe('FileTree delete', () => {
  it.each([
    ['a.md', '确定要删除文件 "a.md" 吗？此操作不可撤销。', '/notes/a.md'],
    ['sub', '确定要删除文件夹 "sub" 吗？此操作不可撤销。', '/notes/sub'],
  ])('asks before deleting %s and deletes it on yes', async (rowName, question, path) => {
    const confirm = answerConfirm(true);
    await showTree();
    await choose(rowName, 'file-tree-menu-delete');
    expect(confirm.mock.calls).toEqual([[question]]);
    expect(changeCalls()).toEqual([['delete_file', { path }]]);
    expect(rowNames()).not.toContain(rowName);
  });

  // [row, edits: path → where its text lives, the documents the question names]
  it.each<[string, Record<string, 'shown' | 'held'>, string[]]>([
    ['a.md', { '/notes/a.md': 'shown' }, ['a.md']],
    ['a.md', { '/notes/a.md': 'held' }, ['a.md']],
    ['sub', { '/notes/sub/in.md': 'held', '/notes/c.md': 'shown' }, ['sub/in.md']],
    ['sub', { '/notes/sub/in.md': 'shown', '/notes/sub/deep/x.md': 'held' }, ['sub/in.md', 'sub/deep/x.md']],
    ['a.md', { '/notes/c.md': 'shown', '/notes/a.md.bak': 'held' }, []],
  ])('deleting %s with the edits %j names %j, and on no keeps every text', async (rowName, edits, named) => {
    try {
      for (const [path, place] of Object.entries(edits)) {
        if (place === 'held') heldEdits.set(path, `held ${path}`);
        else pendingEdit(path, `typed ${path}`);
      }
      useAppStore.setState({ openFiles: Object.keys(edits) });
      const unsavedBefore = unsavedDocuments();
      const confirm = answerConfirm(false);
      await showTree();
      await choose(rowName, 'file-tree-menu-delete');
      const kind = rowName === 'sub' ? '文件夹' : '文件';
      const question = `确定要删除${kind} "${rowName}" 吗？此操作不可撤销。`;
      const listed = named.join('\n');
      expect(confirm.mock.calls).toEqual([[named.length === 0 ? question : `${question}\n\n以下打开的文档有未保存的修改，删除后将一并丢失：\n${listed}`]]);
      expect(changeCalls()).toEqual([]);
      expect(unsavedDocuments()).toEqual(unsavedBefore);
      expect(useAppStore.getState().openFiles).toEqual(Object.keys(edits));
    } finally {
      heldEdits.clear();
      setDocumentPath(null);
    }
  });

  it('deletes nothing on no', async () => {
    answerConfirm(false);
    await showTree();
    await choose('a.md', 'file-tree-menu-delete');
    expect(changeCalls()).toEqual([]);
    expect(rowNames()).toContain('a.md');
  });

  it.each([
    ['the open document', 'a.md', ['/notes/c.md', '/notes/a.md'], '/notes/a.md', ['/notes/c.md']],
    ['the folder holding it', 'sub', ['/notes/c.md', '/notes/sub/in.md', '/notes/a.md'], '/notes/sub/in.md', ['/notes/c.md', '/notes/a.md']],
  ])('deleting %s closes its tabs and drops its waiting save', async (_what, rowName, tabs, edited, left) => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    try {
      useAppStore.setState({ openFiles: tabs });
      const autoSave = pendingEdit(edited, 'typed');
      answerConfirm(true);
      await showTree();
      await choose(rowName, 'file-tree-menu-delete');
      expect(useAppStore.getState().openFiles).toEqual(left);
      expect(changeCalls().at(-1)).toEqual(['delete_file', { path: `/notes/${rowName}` }]);
      const changesBefore = changeCalls().length;
      // An edit the editor reports as its tab closes, then the saves that
      // follow a change of tab, the timer and the shortcut.
      setDocumentText('typed more');
      autoSave.scheduleSave();
      await flushPendingSave();
      autoSave.scheduleSave();
      await act(() => vi.advanceTimersByTimeAsync(10_000));
      await saveActiveDocument();
      expect(changeCalls().slice(changesBefore)).toEqual([]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('writes a failed deletion to the console', async () => {
    answerConfirm(true);
    await showTree();
    disk.folder('/notes', ['sub/', 'c.md']);
    await choose('a.md', 'file-tree-menu-delete');
    expect(consoleError.mock.calls).toEqual([['Delete failed:', 'Path not found: /notes/a.md']]);
    expect(shownToast()).toEqual({ kind: 'error', text: '删除失败: Path not found: /notes/a.md' });
    expect(rowNames()).toContain('a.md');
  });
});
