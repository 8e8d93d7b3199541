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
if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/dom');
  configure({ asyncUtilTimeout: 15_000 });
}
