import { act, cleanup, render, screen } from '@testing-library/react';
import { afterEach, expect, it, vi } from 'vitest';
import { Toolbar } from '../../ui/shell/Toolbar';
import { paintFrame } from './paintFrame';

// Each dialog module loads only when its gate opens.
const modules = vi.hoisted(() => {
  const gate = () => {
    let open = () => {};
    const opened = new Promise<void>((resolve) => {
      open = resolve;
    });
    return { opened, open, started: false };
  };
  return { about: gate(), settings: gate() };
});

type DialogProps = { isOpen: boolean; onClose: () => void };

vi.mock('../../ui/shell/AboutDialog', async () => {
  modules.about.started = true;
  await modules.about.opened;
  return { AboutDialog: ({ isOpen }: DialogProps) => (isOpen ? <p>About</p> : null) };
});

vi.mock('../../ui/shell/SettingsDialog', async () => {
  modules.settings.started = true;
  await modules.settings.opened;
  return { SettingsDialog: ({ isOpen }: DialogProps) => (isOpen ? <p>Settings</p> : null) };
});

afterEach(cleanup);

const send = (eventName: string) => act(() => window.dispatchEvent(new CustomEvent(eventName)));
const shownDialogs = () => screen.queryAllByText(/^(About|Settings)$/).map((element) => element.textContent);

it('loads both dialogs once the first frame is painted and shows them only once both are in', async () => {
  render(<Toolbar onToggleSidebar={() => {}} onNewFile={() => {}} />);
  await act(async () => {});
  expect(screen.getAllByRole('button')).toHaveLength(9);
  await send('open-about');
  expect([modules.about.started, modules.settings.started]).toEqual([false, false]);

  await paintFrame();
  expect([modules.about.started, modules.settings.started]).toEqual([true, true]);
  await send('open-settings');
  modules.about.open();
  await act(() => import('../../ui/shell/AboutDialog'));
  expect(shownDialogs()).toEqual([]);

  modules.settings.open();
  await act(() => import('../../ui/shell/SettingsDialog'));
  expect(shownDialogs()).toEqual(['About', 'Settings']);
});
