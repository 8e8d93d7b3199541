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
