// @vitest-environment node
import { afterEach, expect, it, vi } from 'vitest';
import { releaseAfterClosing, releaseDelayMs } from '../../ui/lib/memoryRelease';

afterEach(() => vi.useRealTimers());

// The release falls due a moment after the closing; a test file can end, and
// its page go away, in between.
it('asks nothing when the moment comes with no page', () => {
  vi.useFakeTimers();
  releaseAfterClosing([1], true);
  expect(() => vi.advanceTimersByTime(releaseDelayMs)).not.toThrow();
});

// A fresh copy of the module, its timers fake, with a page that records what
// it is asked.
async function releaseInPage() {
  vi.resetModules();
  vi.useFakeTimers();
  const asked: boolean[] = [];
  vi.stubGlobal('window', { webkit: { messageHandlers: { norvaneMemory: { postMessage: (deep: boolean) => asked.push(deep) } } } });
  const release = await import('../../ui/lib/memoryRelease');
  return { ...release, asked };
}

afterEach(() => vi.unstubAllGlobals());

it('asks one collection a moment after a large document closes', async () => {
  const { releaseAfterClosing, largeTextSize, asked } = await releaseInPage();
  releaseAfterClosing([largeTextSize, largeTextSize], false);
  vi.advanceTimersByTime(releaseDelayMs - 1);
  expect(asked).toEqual([]);
  vi.advanceTimersByTime(1);
  expect(asked).toEqual([false]);
});

it('holds a collection that falls due during long loads until the last of them ends', async () => {
  const { releaseAfterClosing, largeTextSize, longLoadStarted, asked } = await releaseInPage();
  const firstEnded = longLoadStarted();
  const secondEnded = longLoadStarted();
  releaseAfterClosing([largeTextSize], false);
  vi.advanceTimersByTime(releaseDelayMs * 5);
  firstEnded();
  firstEnded();
  vi.advanceTimersByTime(releaseDelayMs * 5);
  expect(asked).toEqual([]);
  // Closings meanwhile share the collection that waits.
  releaseAfterClosing([largeTextSize], false);
  secondEnded();
  vi.advanceTimersByTime(releaseDelayMs - 1);
  expect(asked).toEqual([]);
  vi.advanceTimersByTime(releaseDelayMs * 5);
  expect(asked).toEqual([false]);
});
