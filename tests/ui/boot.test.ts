import { afterEach, beforeEach, expect, it, vi } from 'vitest';

// A stand-in for the main module counts the times the entry started it.
const mainRuns = { count: 0 };

// Frame callbacks wait here until the test paints a frame.
let frames: FrameRequestCallback[] = [];
const paintFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));

beforeEach(async () => {
  mainRuns.count = 0;
  frames = [];
  vi.useFakeTimers({ toFake: ['setTimeout'] });
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.resetModules();
  vi.doMock('../../ui/main', () => {
    mainRuns.count += 1;
    return {};
  });
  await import('../../ui/boot');
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// Lets a started dynamic import settle.
const settle = () => vi.waitFor(() => expect(mainRuns.count).toBe(1), { timeout: 15_000 });

it('starts the interface once the page has loaded and the placeholder frame is out, once', async () => {
  vi.advanceTimersByTime(5000);
  expect(mainRuns.count).toBe(0);
  window.dispatchEvent(new Event('load'));
  vi.advanceTimersByTime(0);
  expect(mainRuns.count).toBe(0);
  paintFrame();
  vi.advanceTimersByTime(0);
  await settle();
  vi.advanceTimersByTime(5000);
  await Promise.resolve();
  expect(mainRuns.count).toBe(1);
});

it('starts the interface of a window that paints no frame all the same', async () => {
  window.dispatchEvent(new Event('load'));
  vi.advanceTimersByTime(999);
  expect(mainRuns.count).toBe(0);
  vi.advanceTimersByTime(1);
  await settle();
});
