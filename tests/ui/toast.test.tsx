import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastContainer } from '../../ui/shell/ToastContainer';
import { useToastStore, type ToastKind } from '../../ui/kit/toastStore';

const show = (kind: ToastKind, text: string, duration?: number | null) =>
  act(() => useToastStore.getState().showToast(kind, text, duration));
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const box = () => screen.queryByTestId('toast');

beforeEach(() => {
  vi.useFakeTimers();
  useToastStore.setState({ toast: null });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const durationCases: [ToastKind, number | null | undefined, number][] = [
  ['success', undefined, 3000],
  ['info', undefined, 3000],
  ['warning', undefined, 3000],
  ['error', undefined, 4000],
  ['info', null, 3000],
  ['error', null, 4000],
  ['success', 2000, 2000],
  ['error', 2000, 2000],
  ['warning', 6500, 6500],
];

describe('showToast', () => {
  it.each(durationCases)('a %s toast given %s lasts %i ms', (kind, given, expected) => {
    vi.setSystemTime(1_700_000_000_123);
    useToastStore.getState().showToast(kind, 'Saved', given);
    const toast = useToastStore.getState().toast;
    expect(toast).toEqual({ id: 1_700_000_000_123, kind, text: 'Saved', duration: expected });
    expect(Object.keys(toast ?? {})).toEqual(['id', 'kind', 'text', 'duration']);
  });

  it('replaces the shown toast and dismissToast empties the slot', () => {
    const { showToast, dismissToast } = useToastStore.getState();
    showToast('info', 'first');
    showToast('error', 'second');
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: 'second' });
    dismissToast();
    expect(useToastStore.getState().toast).toBeNull();
  });
});

describe('ToastContainer', () => {
  it('shows nothing without a toast', () => {
    render(<ToastContainer />);
    expect(box()).toBeNull();
  });

  it.each(durationCases)('keeps a %s toast given %s for %i ms', (kind, given, expected) => {
    render(<ToastContainer />);
    show(kind, 'Exported', given);
    advance(expected - 1);
    expect(box()).not.toBeNull();
    advance(1);
    expect(box()).toBeNull();
    expect(useToastStore.getState().toast).toBeNull();
  });

  it.each<[ToastKind, string, string]>([
    ['success', 'status', 'bg-green-600 text-white'],
    ['info', 'status', 'bg-blue-600 text-white'],
    ['warning', 'alert', 'bg-amber-500 text-white'],
    ['error', 'alert', 'bg-red-600 text-white'],
  ])('draws a %s toast with role %s and colour %s', (kind, role, colour) => {
    render(<ToastContainer />);
    show(kind, 'Done');
    const element = screen.getByRole(role);
    expect(element).toBe(box());
    expect(element.getAttribute('data-toast-kind')).toBe(kind);
    expect(element.className).toBe(
      `fixed bottom-4 right-4 z-50 max-w-sm px-4 py-2 rounded shadow-lg text-sm whitespace-pre-line ${colour}`,
    );
    expect(element.textContent).toBe('Done');
  });

  it('shows one toast at a time, the latest', () => {
    render(<ToastContainer />);
    show('success', 'Export Success');
    show('error', 'Export failed: disk full');
    expect(screen.getAllByTestId('toast')).toHaveLength(1);
    expect(box()?.textContent).toBe('Export failed: disk full');
    expect(box()?.getAttribute('data-toast-kind')).toBe('error');
  });

  it('gives a repeated toast its full time from its own call', () => {
    render(<ToastContainer />);
    show('info', 'Same');
    advance(2000);
    show('info', 'Same');
    advance(2999);
    expect(box()).not.toBeNull();
    advance(1);
    expect(box()).toBeNull();
  });

  it('keeps the text with its line feed', () => {
    render(<ToastContainer />);
    show('info', 'line one\nline two');
    expect(box()?.textContent).toBe('line one\nline two');
  });

  it('ignores clicks and keys', () => {
    render(<ToastContainer />);
    show('success', 'Stay');
    fireEvent.click(box()!);
    fireEvent.keyDown(box()!, { key: 'Escape' });
    expect(box()).not.toBeNull();
  });

  it('starts the time of an earlier toast when it mounts', () => {
    show('success', 'Early');
    advance(5000);
    render(<ToastContainer />);
    advance(2999);
    expect(box()?.textContent).toBe('Early');
    advance(1);
    expect(box()).toBeNull();
  });

  it('cancels its timer when it goes away', () => {
    const { unmount } = render(<ToastContainer />);
    show('info', 'Left');
    unmount();
    advance(10_000);
    expect(useToastStore.getState().toast).toMatchObject({ text: 'Left' });
  });
});
