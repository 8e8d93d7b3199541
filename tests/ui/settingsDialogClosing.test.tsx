import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SettingsDialog } from '../../ui/shell/SettingsDialog';
import { useAppStore } from '../../ui/store/useAppStore';

const defaults = useAppStore.getState();

const panel = () => screen.getByRole('dialog');
const targets = {
  overlay: () => panel().parentElement as HTMLElement,
  page: () => document.body,
  document: () => document,
  panel,
  title: () => screen.getByRole('heading'),
  tab: () => screen.getByRole('tab', { name: '编辑' }),
  content: () => screen.getByRole('tabpanel'),
  slider: () => within(screen.getByTestId('font-size-setting')).getByRole('slider'),
  closeButton: () => within(screen.getByRole('heading').closest('header') as HTMLElement).getByRole('button'),
};

type Target = keyof typeof targets;
type Step = [Target, 'mouseDown' | 'mouseUp' | 'click'] | [Target, 'keyDown', string];

function perform([target, event, key]: Step): void {
  fireEvent[event](targets[target](), key === undefined ? undefined : { key });
}

beforeEach(() => {
  useAppStore.setState(defaults, true);
  localStorage.clear();
});
afterEach(cleanup);

describe('closing', () => {
  const cases: [string, Step[], number][] = [
    ['a press on the dimmed overlay', [['overlay', 'mouseDown']], 1],
    ['a press elsewhere on the page', [['page', 'mouseDown']], 1],
    ['a press on the panel', [['panel', 'mouseDown']], 0],
    ['a press on the title', [['title', 'mouseDown']], 0],
    ['a press on a tab', [['tab', 'mouseDown']], 0],
    ['a press on the scrolling content and its scroll bar', [['content', 'mouseDown']], 0],
    ['a press on a slider', [['slider', 'mouseDown']], 0],
    ['a press on the close button', [['closeButton', 'mouseDown']], 0],
    ['a full click on the close button', [['closeButton', 'mouseDown'], ['closeButton', 'mouseUp'], ['closeButton', 'click']], 1],
    ['a click event on the overlay without a press', [['overlay', 'click']], 0],
    ['a release on the overlay', [['overlay', 'mouseUp']], 0],
    ['a drag from the panel out to the overlay', [['panel', 'mouseDown'], ['overlay', 'mouseUp'], ['overlay', 'click']], 0],
    ['a drag from the overlay into the panel', [['overlay', 'mouseDown'], ['panel', 'mouseUp'], ['panel', 'click']], 1],
    ['Escape', [['document', 'keyDown', 'Escape']], 1],
    ['Escape inside the panel', [['slider', 'keyDown', 'Escape']], 1],
    ['Enter', [['document', 'keyDown', 'Enter']], 0],
  ];

  it.each(cases)('%s asks to close %i time(s) and leaves hiding to the owner', (_name, steps, calls) => {
    const onClose = vi.fn();
    render(<SettingsDialog isOpen onClose={onClose} />);
    steps.forEach(perform);
    expect(onClose).toHaveBeenCalledTimes(calls);
    expect(panel()).toBeTruthy();
  });
});

describe('listening', () => {
  const closeAttempts: Step[] = [
    ['document', 'keyDown', 'Escape'],
    ['page', 'mouseDown'],
  ];

  it('stops listening once the dialog is closed', () => {
    const onClose = vi.fn();
    const { rerender } = render(<SettingsDialog isOpen onClose={onClose} />);
    rerender(<SettingsDialog isOpen={false} onClose={onClose} />);
    closeAttempts.forEach(perform);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('stops listening once the dialog is unmounted', () => {
    const onClose = vi.fn();
    const { unmount } = render(<SettingsDialog isOpen onClose={onClose} />);
    unmount();
    closeAttempts.forEach(perform);
    expect(onClose).not.toHaveBeenCalled();
  });

  it('calls the onClose of the latest render', () => {
    const first = vi.fn();
    const latest = vi.fn();
    const { rerender } = render(<SettingsDialog isOpen onClose={first} />);
    rerender(<SettingsDialog isOpen onClose={latest} />);
    closeAttempts.forEach(perform);
    expect([first.mock.calls.length, latest.mock.calls.length]).toEqual([0, 2]);
  });
});
