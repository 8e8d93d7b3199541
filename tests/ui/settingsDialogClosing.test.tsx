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
  const cases: [string, number, Step[]][] = [
    ['a press on the dimmed overlay', 1, [['overlay', 'mouseDown']]],
    ['a press elsewhere on the page', 1, [['page', 'mouseDown']]],
    ['a press on the panel', 0, [['panel', 'mouseDown']]],
    ['a press on the title', 0, [['title', 'mouseDown']]],
    ['a press on a tab', 0, [['tab', 'mouseDown']]],
    ['a press on the scrolling content and its scroll bar', 0, [['content', 'mouseDown']]],
    ['a press on a slider', 0, [['slider', 'mouseDown']]],
    ['a press on the close button', 0, [['closeButton', 'mouseDown']]],
    ['a full click on the close button', 1, [['closeButton', 'mouseDown'], ['closeButton', 'mouseUp'], ['closeButton', 'click']]],
    ['a click event on the overlay without a press', 0, [['overlay', 'click']]],
    ['a release on the overlay', 0, [['overlay', 'mouseUp']]],
    ['a drag from the panel out to the overlay', 0, [['panel', 'mouseDown'], ['overlay', 'mouseUp'], ['overlay', 'click']]],
    ['a drag from the overlay into the panel', 1, [['overlay', 'mouseDown'], ['panel', 'mouseUp'], ['panel', 'click']]],
    ['Escape', 1, [['document', 'keyDown', 'Escape']]],
    ['Escape inside the panel', 1, [['slider', 'keyDown', 'Escape']]],
    ['Enter', 0, [['document', 'keyDown', 'Enter']]],
  ];

  it.each(cases)('%s asks to close %i time(s) and leaves hiding to the owner', (_name, calls, steps) => {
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
