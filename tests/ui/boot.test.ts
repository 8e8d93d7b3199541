import { afterEach, beforeEach, expect, it, vi } from 'vitest';

// Stand-ins for what the entry starts count the times it started each.
const runs = { main: 0, journal: 0, styles: 0 };

// Frame callbacks wait here until the test paints a frame.
let frames: FrameRequestCallback[] = [];
const paintFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));

beforeEach(async () => {
  Object.assign(runs, { main: 0, journal: 0, styles: 0 });
  frames = [];
  vi.useFakeTimers({ toFake: ['setTimeout'] });
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
  vi.resetModules();
  vi.doMock('../../ui/main', () => {
    runs.main += 1;
    return {};
  });
  vi.doMock('../../ui/editor/document/journalEntries', () => ({ askJournalEntries: () => (runs.journal += 1) }));
  vi.doMock('../../ui/interfaceStyles', () => ({
    loadInterfaceStyles: () => {
      runs.styles += 1;
      return Promise.resolve();
    },
  }));
  await import('../../ui/boot');
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

// Lets a started dynamic import settle.
const mainStarted = () => vi.waitFor(() => expect(runs.main).toBe(1), { timeout: 15_000 });

it('asks for the kept texts and starts the main module at once, before the page has loaded, once', async () => {
  expect(runs.journal).toBe(1);
  await mainStarted();
  expect(runs.styles).toBe(0);
  window.dispatchEvent(new Event('load'));
  paintFrame();
  vi.advanceTimersByTime(5000);
  await Promise.resolve();
  expect(runs).toEqual({ main: 1, journal: 1, styles: 1 });
});

it('starts the styles once the page has loaded and the placeholder frame is out, once', () => {
  vi.advanceTimersByTime(5000);
  expect(runs.styles).toBe(0);
  window.dispatchEvent(new Event('load'));
  vi.advanceTimersByTime(0);
  expect(runs.styles).toBe(0);
  paintFrame();
  vi.advanceTimersByTime(0);
  expect(runs.styles).toBe(1);
  vi.advanceTimersByTime(5000);
  expect(runs.styles).toBe(1);
});

it('starts the styles of a window that paints no frame all the same', () => {
  window.dispatchEvent(new Event('load'));
  vi.advanceTimersByTime(999);
  expect(runs.styles).toBe(0);
  vi.advanceTimersByTime(1);
  expect(runs.styles).toBe(1);
});
