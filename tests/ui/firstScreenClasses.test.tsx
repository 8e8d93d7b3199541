import { act, cleanup, render, screen } from '@testing-library/react';
import { twMerge } from 'tailwind-merge';
import { afterEach, expect, it, vi } from 'vitest';
import { AppShell } from '../../ui/shell/AppShell';
import { useAppStore } from '../../ui/store/useAppStore';

vi.mock('tailwind-merge', async (importOriginal) => {
  const real = await importOriginal<typeof import('tailwind-merge')>();
  return { ...real, twMerge: vi.fn(real.twMerge) };
});
vi.mock('../../ui/lib/invoke', () => ({
  invoke: vi.fn(async (cmd: string) => (cmd === 'get_pending_open_file' ? null : [])),
}));

// The shell polls the editors' history: unmounted, it stops before the page
// goes away with the file's environment.
afterEach(cleanup);

// The first call of tailwind-merge builds its table of every utility's
// conflicts, which held up the first paint of the window.
it('shows the first screen, file browser included, without merging class names', async () => {
  // A fixed theme: the page has no system colour preference to ask.
  useAppStore.setState({ activeTheme: 'light' });
  render(<AppShell />);
  expect(await screen.findByText('此电脑', {}, { timeout: 10_000 })).toBeDefined();
  await act(() => vi.dynamicImportSettled());
  expect(screen.getByTestId('status-bar')).toBeDefined();
  expect(vi.mocked(twMerge)).not.toHaveBeenCalled();
});
