import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { lazy, Suspense } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ErrorBoundary } from '../../ui/shell/ErrorBoundary';
import { useAppStore } from '../../ui/store/useAppStore';

// React and the boundary report caught errors through console.error.
const consoleOutput = vi.spyOn(console, 'error').mockImplementation(() => {});

let thrown: unknown = null;

function Panel({ name }: { name: string }) {
  if (thrown !== null) throw thrown;
  return <p>{name} works</p>;
}

function renderAreas() {
  return render(
    <div>
      <ErrorBoundary>
        <Panel name="side panel" />
      </ErrorBoundary>
      <ErrorBoundary>
        <p>content area works</p>
      </ErrorBoundary>
    </div>,
  );
}

const retry = () => fireEvent.click(screen.getByRole('button'));

beforeEach(() => {
  thrown = null;
  consoleOutput.mockClear();
  act(() => useAppStore.setState({ locale: 'zh' }));
});

afterEach(() => {
  cleanup();
});

describe('ErrorBoundary', () => {
  it('renders its children while nothing throws', () => {
    renderAreas();
    expect(screen.getByText('side panel works')).toBeDefined();
    expect(screen.queryByRole('button')).toBeNull();
  });

  it('replaces only the failing area with the failure panel', () => {
    thrown = new Error('panel exploded');
    const { container } = renderAreas();
    expect(screen.getByText('content area works')).toBeDefined();
    expect(screen.queryByText('side panel works')).toBeNull();
    const outer = container.querySelector('.justify-center')!;
    expect(outer.className).toBe('flex items-center justify-center h-full text-muted-foreground p-8');
    const column = outer.firstElementChild!;
    expect(column.className).toBe('text-center');
    expect([...column.children].map((element) => [element.tagName, element.className, element.textContent])).toEqual([
      ['P', 'text-lg font-ui', '出了点问题'],
      ['P', 'text-sm mt-2 text-red-500', 'panel exploded'],
      ['BUTTON', 'mt-4 px-4 py-2 bg-primary text-primary-foreground rounded text-sm', '重试'],
    ]);
  });

  it.each<[string, unknown, string]>([
    ['an error', new TypeError('x is undefined'), 'x is undefined'],
    ['a record with a message', { message: 'from a record' }, 'from a record'],
    ['a string', 'plain text', ''],
    ['a number', 42, ''],
  ])('shows the message of %s', (_name, value, message) => {
    thrown = value;
    renderAreas();
    expect(screen.getByText('出了点问题').nextElementSibling?.textContent).toBe(message);
  });

  it('reports the caught error with its component stack', () => {
    const error = new Error('panel exploded');
    thrown = error;
    renderAreas();
    const report = consoleOutput.mock.calls.find((call) => call[0] === 'ErrorBoundary caught:');
    expect(report).toHaveLength(3);
    expect(report?.[1]).toBe(error);
    expect(report?.[2]).toContain('Panel');
  });

  it('renders the area again on retry', () => {
    thrown = new Error('once');
    renderAreas();
    thrown = null;
    retry();
    expect(screen.getByText('side panel works')).toBeDefined();
    expect(screen.queryByText('出了点问题')).toBeNull();
  });

  it('shows the failure panel again when the area still throws', () => {
    thrown = new Error('first');
    renderAreas();
    thrown = new Error('second');
    retry();
    expect(screen.getByText('second')).toBeDefined();
    expect(screen.getByRole('button').textContent).toBe('重试');
  });

  it('stays failed when the area would show another view', () => {
    thrown = new Error('broken');
    const { rerender } = render(
      <ErrorBoundary>
        <Panel name="files" />
      </ErrorBoundary>,
    );
    thrown = null;
    rerender(
      <ErrorBoundary>
        <Panel name="outline" />
      </ErrorBoundary>,
    );
    expect(screen.queryByText('outline works')).toBeNull();
    expect(screen.getByText('broken')).toBeDefined();
    retry();
    expect(screen.getByText('outline works')).toBeDefined();
  });

  it('shows the given fallback instead of the failure panel', () => {
    thrown = new Error('hidden');
    render(
      <ErrorBoundary fallback={<span>area unavailable</span>}>
        <Panel name="side panel" />
      </ErrorBoundary>,
    );
    expect(screen.getByText('area unavailable')).toBeDefined();
    expect(screen.queryByText('hidden')).toBeNull();
  });

  it('follows the locale while the failure panel shows', () => {
    thrown = new Error('broken');
    renderAreas();
    act(() => useAppStore.setState({ locale: 'en' }));
    expect(screen.getByText('Something went wrong')).toBeDefined();
    expect(screen.getByRole('button').textContent).toBe('Retry');
    act(() => useAppStore.setState({ locale: 'zh' }));
    expect(screen.getByText('出了点问题')).toBeDefined();
  });

  it('keeps a module that failed to load failed on retry', async () => {
    const FailedPanel = lazy(() => Promise.reject(new Error('Failed to fetch module')));
    render(
      <ErrorBoundary>
        <Suspense fallback={<p>加载中...</p>}>
          <FailedPanel />
        </Suspense>
      </ErrorBoundary>,
    );
    expect(await screen.findByText('Failed to fetch module')).toBeDefined();
    retry();
    expect(screen.getByText('Failed to fetch module')).toBeDefined();
  });
});
