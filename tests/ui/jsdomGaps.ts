// What the web view has and jsdom lacks. jsdom lays nothing out, so no
// element ever changes size: an observer of sizes never reports.
class ResizeObserverOfNoLayout {
  observe() {}
  unobserve() {}
  disconnect() {}
}

globalThis.ResizeObserver ??= ResizeObserverOfNoLayout;

// A range has no boxes either: an editor holding the focus scrolls its
// selection into view after each change, measuring it. (Tests of plain
// functions run without a page.)
if (typeof Range !== 'undefined') {
  Range.prototype.getClientRects ??= () => Object.assign([], { item: () => null }) as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect ??= () => document.body.getBoundingClientRect();
}

// A test that waits for a change waits as long as a loaded machine needs:
// a second (the library's default) is not enough on two busy cores.
//
// Milkdown starts a three-second timer for each stage of an editor's start
// and never stops it; when it fires it reaches for the page's
// removeEventListener. Fired after the page is taken down, on a loaded
// machine, it throws into the run. So a file lets the short timers it left
// running come due before its page goes.
if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/dom');
  configure({ asyncUtilTimeout: 15_000 });
  const { afterAll } = await import('vitest');
  afterAll(leaveNoShortTimerRunning());
}

// Each timer of up to ten seconds, until it fires or is cleared, with the
// promise of its end. The hook returned waits for those running when it runs.
function leaveNoShortTimerRunning(): () => Promise<void> {
  const SHORT_MS = 10_000;
  const running = new Map<NodeJS.Timeout, { ended: Promise<void>; end: () => void }>();
  const forget = (timer: NodeJS.Timeout | undefined) => {
    if (!timer) return;
    running.get(timer)?.end();
    running.delete(timer);
  };
  const nodeSetTimeout = globalThis.setTimeout;
  const nodeClearTimeout = globalThis.clearTimeout;
  globalThis.setTimeout = Object.assign((callback: unknown, delay?: number, ...args: unknown[]) => {
    if (typeof callback !== 'function' || (delay ?? 0) > SHORT_MS) return nodeSetTimeout(callback as () => void, delay, ...args);
    const timer = nodeSetTimeout(() => {
      forget(timer);
      callback(...args);
    }, delay);
    let end = () => {};
    const ended = new Promise<void>((resolve) => (end = resolve));
    running.set(timer, { ended, end });
    return timer;
  }, nodeSetTimeout) as typeof setTimeout;
  globalThis.clearTimeout = ((timer?: NodeJS.Timeout | string | number) => {
    nodeClearTimeout(timer);
    forget(typeof timer === 'object' ? timer : [...running.keys()].find((each) => Number(each) === Number(timer)));
  }) as typeof clearTimeout;
  return async () => {
    await Promise.all([...running.values()].map((each) => each.ended));
  };
}
