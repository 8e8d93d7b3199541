import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/lib/invoke';
import { useAppStore } from '../../ui/store/useAppStore';
import { QuickOpen } from '../../ui/workspace/QuickOpen';
import type { DirectoryEntry, TreeListing } from '../../ui/workspace/workspaceRecords';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

const defaults = useAppStore.getState();

const entry = (path: string, kind: 'file' | 'dir' | 'link' = 'file'): DirectoryEntry => ({
  is_dir: kind === 'dir',
  is_file: kind === 'file',
  name: path.slice(path.lastIndexOf('/') + 1),
  path,
});

// The trees the fake listing answers, by folder, and how many unreadable
// subfolders it went past in each.
let trees: Record<string, DirectoryEntry[]>;
let skipped: Record<string, number>;

beforeEach(() => {
  trees = {
    '/notes': [
      entry('/notes/note.md'),
      entry('/notes/.gitignore'),
      entry('/notes/deep', 'dir'),
      entry('/notes/deep/my note x.md'),
      entry('/notes/deep/book.pdf'),
      entry('/notes/deep/link.md', 'link'),
      entry('/notes/todo.txt'),
    ],
    '/other': [entry('/other/elsewhere.md')],
  };
  skipped = {};
  vi.mocked(invoke)
    .mockReset()
    .mockImplementation((async (cmd: string, args: { path: string }) => {
      if (cmd !== 'list_directory_tree') throw `unexpected ${cmd}`;
      const tree = trees[args.path];
      if (!tree) throw `IO error: Permission denied (os error 13)`;
      return { entries: tree, skipped: skipped[args.path] ?? 0 };
    }) as typeof invoke);
  useAppStore.setState(defaults, true);
  useAppStore.setState({ locale: 'en', currentDir: '/notes', openFiles: [], activeFile: null });
});
afterEach(cleanup);

const settle = () => act(async () => {});
const overlay = () => screen.queryByTestId('quick-open');
const input = () => screen.getByTestId('quick-open-input') as HTMLInputElement;
const items = () => screen.queryAllByTestId('quick-open-item');
const names = () => items().map((item) => item.querySelector('span > span')?.textContent);
const selectedName = () =>
  items()
    .find((item) => item.getAttribute('aria-selected') === 'true')
    ?.querySelector('span > span')?.textContent ?? null;
const listings = () => vi.mocked(invoke).mock.calls.filter(([cmd]) => cmd === 'list_directory_tree').map(([, args]) => args);

function pressShortcut(init: KeyboardEventInit = { key: 'p', ctrlKey: true }) {
  const event = new KeyboardEvent('keydown', { cancelable: true, ...init });
  act(() => void window.dispatchEvent(event));
  return event;
}

async function openQuickOpen() {
  render(<QuickOpen />);
  pressShortcut();
  await settle();
}

const typeQuery = (query: string) => fireEvent.change(input(), { target: { value: query } });
const press = (key: string, times = 1) => {
  for (let i = 0; i < times; i += 1) fireEvent.keyDown(input(), { key });
};

describe('QuickOpen', () => {
  it('toggles with Ctrl+P and Ctrl+E, preventing the default, and ignores Ctrl+Shift+P', async () => {
    render(<QuickOpen />);
    expect(pressShortcut({ key: 'p', ctrlKey: true, shiftKey: true }).defaultPrevented).toBe(false);
    expect(overlay()).toBeNull();
    expect(pressShortcut().defaultPrevented).toBe(true);
    await settle();
    expect(overlay()).not.toBeNull();
    pressShortcut({ key: 'p', ctrlKey: true, shiftKey: true });
    expect(overlay()).not.toBeNull();
    pressShortcut({ key: 'e', ctrlKey: true });
    expect(overlay()).toBeNull();
  });

  it('lists the openable files below the current folder on every opening, in listing order', async () => {
    await openQuickOpen();
    expect(listings()).toEqual([{ path: '/notes' }]);
    expect(names()).toEqual(['note.md', 'my note x.md', 'book.pdf', 'todo.txt']);
    expect(screen.getByText('4 matches')).toBeTruthy();
    expect(items()[1].textContent).toContain('/notes/deep');
    trees['/notes'].push(entry('/notes/later.md'));
    press('Escape');
    pressShortcut();
    await settle();
    expect(listings()).toHaveLength(2);
    expect(names()).toContain('later.md');
  });

  it('ranks by the query as typed and resets the selection on each change', async () => {
    await openQuickOpen();
    typeQuery('note');
    expect(names()).toEqual(['note.md', 'my note x.md']);
    press('ArrowDown');
    expect(selectedName()).toBe('my note x.md');
    typeQuery('note ');
    expect(names()).toEqual(['my note x.md']);
    expect(selectedName()).toBe('my note x.md');
    expect(screen.getByText('1 matches')).toBeTruthy();
    typeQuery('zzz');
    expect(screen.getByText('No matching files')).toBeTruthy();
    expect(screen.getByText('0 matches')).toBeTruthy();
  });

  it('keeps the selection within the results and opens the selected one with Enter', async () => {
    await openQuickOpen();
    press('ArrowUp');
    expect(selectedName()).toBe('note.md');
    press('ArrowDown', 10);
    expect(selectedName()).toBe('todo.txt');
    press('ArrowUp');
    press('Enter');
    expect(useAppStore.getState().activeFile).toBe('/notes/deep/book.pdf');
    expect(useAppStore.getState().openFiles).toEqual(['/notes/deep/book.pdf']);
    expect(overlay()).toBeNull();
  });

  it('Enter with no results opens nothing', async () => {
    await openQuickOpen();
    typeQuery('zzz');
    press('ArrowDown');
    press('Enter');
    expect(useAppStore.getState().activeFile).toBeNull();
    expect(overlay()).not.toBeNull();
  });

  it('opens a clicked result; the pointer selects; the current file is marked', async () => {
    useAppStore.setState({ activeFile: '/notes/note.md', openFiles: ['/notes/note.md'] });
    await openQuickOpen();
    expect(items()[0].textContent).toContain('Current File');
    expect(items()[1].textContent).not.toContain('Current File');
    fireEvent.mouseEnter(items()[2]);
    expect(selectedName()).toBe('book.pdf');
    fireEvent.click(items()[1]);
    expect(useAppStore.getState().activeFile).toBe('/notes/deep/my note x.md');
    expect(overlay()).toBeNull();
  });

  const clickFrom = (pressed: () => Element, released: () => Element) => () => {
    fireEvent.mouseDown(pressed());
    fireEvent.click(released());
  };
  it.each<[string, boolean, () => void]>([
    ['a click on the backdrop', false, clickFrom(() => overlay()!, () => overlay()!)],
    ['a click inside the panel', true, clickFrom(() => screen.getByRole('dialog'), () => screen.getByRole('dialog'))],
    ['a drag from the field to the backdrop', true, clickFrom(() => input(), () => overlay()!)],
    ['Escape in the field', false, () => press('Escape')],
  ])('%s: still open = %s', async (_name, stillOpen, step) => {
    await openQuickOpen();
    step();
    expect(overlay() !== null).toBe(stillOpen);
  });

  it('starts afresh each opening: empty query, first result selected, the focus in the query at once', async () => {
    await openQuickOpen();
    typeQuery('todo');
    press('Escape');
    pressShortcut();
    expect(document.activeElement).toBe(input());
    await settle();
    expect(input().value).toBe('');
    expect(selectedName()).toBe('note.md');
  });

  it('lists the new folder anew when the current folder changes while open', async () => {
    await openQuickOpen();
    typeQuery('note');
    act(() => useAppStore.getState().setCurrentDir('/other'));
    await settle();
    expect(listings()).toEqual([{ path: '/notes' }, { path: '/other' }]);
    expect(input().value).toBe('');
    expect(names()).toEqual(['elsewhere.md']);
  });

  it('shows "No openable files" for an empty current folder (nothing called) and for a failed listing', async () => {
    useAppStore.setState({ currentDir: '' });
    await openQuickOpen();
    expect(listings()).toEqual([]);
    expect(screen.getByText('No openable files')).toBeTruthy();
    act(() => useAppStore.getState().setCurrentDir('/unreadable'));
    await settle();
    expect(listings()).toEqual([{ path: '/unreadable' }]);
    expect(screen.getByText('No openable files')).toBeTruthy();
    typeQuery(' ');
    expect(screen.getByText('No matching files')).toBeTruthy();
  });

  it('offers what the readable folders hold and says how many it could not read', async () => {
    skipped['/notes'] = 2;
    await openQuickOpen();
    expect(names()).toEqual(['note.md', 'my note x.md', 'book.pdf', 'todo.txt']);
    expect(screen.getByTestId('quick-open-skipped').textContent).toBe('Folders skipped as unreadable: 2');
    act(() => useAppStore.getState().setLocale('zh'));
    expect(screen.getByTestId('quick-open-skipped').textContent).toBe('2 个文件夹无法读取，已跳过');
    act(() => useAppStore.getState().setCurrentDir('/other'));
    await settle();
    expect(screen.queryByTestId('quick-open-skipped')).toBeNull();
  });

  it('reopens on "Loading...", never showing the last opening\'s files meanwhile', async () => {
    await openQuickOpen();
    press('Escape');
    vi.mocked(invoke).mockImplementation((() => new Promise(() => {})) as typeof invoke);
    const observer = new MutationObserver(() => {});
    observer.observe(document.body, { childList: true, subtree: true });
    pressShortcut();
    // Rows drawn and then replaced by "Loading..." leave their removal behind.
    const isRow = (node: Node) => node instanceof Element && node.matches('[data-testid="quick-open-item"]');
    const rowsReplaced = observer.takeRecords().flatMap((record) => [...record.removedNodes].filter(isRow));
    observer.disconnect();
    expect(rowsReplaced).toEqual([]);
    expect(screen.getByText('Loading...')).toBeTruthy();
  });

  it('shows "Loading..." while listing and drops a listing overtaken by a newer one', async () => {
    const answers: Array<(tree: TreeListing) => void> = [];
    vi.mocked(invoke).mockImplementation((() => new Promise<TreeListing>((resolve) => answers.push(resolve))) as typeof invoke);
    await openQuickOpen();
    expect(screen.getByText('Loading...')).toBeTruthy();
    act(() => useAppStore.getState().setCurrentDir('/other'));
    await settle();
    await act(async () => answers[1]({ entries: trees['/other'], skipped: 0 }));
    await act(async () => answers[0]({ entries: trees['/notes'], skipped: 3 }));
    expect(names()).toEqual(['elsewhere.md']);
    expect(screen.queryByTestId('quick-open-skipped')).toBeNull();
  });
});
