import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/lib/invoke';
import { useAppStore } from '../../ui/store/useAppStore';
import { FileTree } from '../../ui/workspace/FileTree';
import type { DirectoryEntry } from '../../ui/workspace/workspaceRecords';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

// Each listing waits until the test answers it, so the test decides which
// of two loads finishes first.
interface PendingListing {
  path: string;
  answer: (names: string[]) => Promise<void>;
}

let pending: PendingListing[];

function file(folder: string, name: string): DirectoryEntry {
  return { is_dir: false, is_file: true, name, path: `${folder}/${name}` };
}

beforeEach(() => {
  pending = [];
  vi.mocked(invoke)
    .mockReset()
    .mockImplementation(((cmd: string, args?: { path: string }) => {
      if (cmd !== 'list_directory' || !args) throw new Error(`unexpected ${cmd}`);
      return new Promise<DirectoryEntry[]>((resolve) => {
        const answer = (names: string[]) => act(async () => resolve(names.map((name) => file(args.path, name))));
        pending.push({ path: args.path, answer });
      });
    }) as typeof invoke);
  useAppStore.setState({ locale: 'zh', currentDir: '/slow', activeFile: null, openFiles: [] });
});

afterEach(cleanup);

const rowNames = () => screen.queryAllByTestId('file-tree-entry').map((row) => row.textContent);
const loadingShown = () => screen.queryByTestId('file-tree-loading') !== null;
const listingOf = (path: string) => pending.find((listing) => listing.path === path) as PendingListing;
const moveTo = (folder: string) => act(() => useAppStore.getState().setCurrentDir(folder));

it('keeps the newer folder when an overtaken listing answers last', async () => {
  render(<FileTree />);
  await moveTo('/fast');
  await listingOf('/fast').answer(['fast.md']);
  expect(rowNames()).toEqual(['fast.md']);

  await listingOf('/slow').answer(['slow.md']);
  expect(rowNames()).toEqual(['fast.md']);
  expect(loadingShown()).toBe(false);
});

it('stays loading when an overtaken listing answers first, then shows the newer one', async () => {
  render(<FileTree />);
  await moveTo('/fast');
  await listingOf('/slow').answer(['slow.md']);
  expect(loadingShown()).toBe(true);
  expect(rowNames()).toEqual([]);

  await listingOf('/fast').answer(['fast.md']);
  expect(rowNames()).toEqual(['fast.md']);
});

it('lets a refresh overtake the listing it repeats', async () => {
  render(<FileTree />);
  fireEvent.click(screen.getByRole('button', { name: 'Refresh' }));
  const [first, second] = pending;
  await second.answer(['new.md']);
  await first.answer(['old.md']);
  expect(rowNames()).toEqual(['new.md']);
});
