import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { AppShell } from '../../ui/shell/AppShell';
import { useAppStore } from '../../ui/store/useAppStore';

// A load cut off while the page runs: the page's own window.close() stops
// every load in flight, and the window may still stay.
const cutOff = vi.hoisted(() => () => Promise.reject(new TypeError('Importing a module script failed.')));
vi.mock('../../ui/editor/palette/CommandPalette', cutOff);
vi.mock('../../ui/shell/SettingsDialog', cutOff);

const waiting = vi.hoisted((): string[] => []);
vi.mock('../../ui/lib/invoke', () => ({
  invoke: vi.fn(async (cmd: string) => (cmd === 'get_pending_open_file' ? (waiting.shift() ?? null) : null)),
}));
vi.mock('../../ui/shell/errorLog', () => ({ installErrorLog: vi.fn() }));
vi.mock('../../ui/editor/EditorHost', () => ({ EditorHost: () => null }));
const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

afterEach(() => {
  cleanup();
});

it('an overlay or a toolbar dialog that fails to load leaves the shell, which still opens a later start file', async () => {
  useAppStore.setState({ activeTheme: 'light' });
  render(<AppShell />);
  // Both failures have been caught by the time the shell reports them.
  await waitFor(() =>
    expect(consoleError.mock.calls.filter(([first]) => first === 'ErrorBoundary caught:')).toHaveLength(2),
  );
  expect(screen.getByTestId('app-root')).toBeDefined();
  waiting.push('/notes/late.md');
  await act(async () => void window.dispatchEvent(new Event('norvane:later-start')));
  expect(useAppStore.getState()).toMatchObject({ openFiles: ['/notes/late.md'], activeFile: '/notes/late.md' });
  expect(screen.getByRole('tab', { name: /late\.md/ })).toBeDefined();
});
