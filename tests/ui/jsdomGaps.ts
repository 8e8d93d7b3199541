// What the web view has and jsdom lacks. jsdom lays nothing out, so no
// element ever changes size: an observer of sizes never reports.
class ResizeObserverOfNoLayout {
  observe() {}
  unobserve() {}
  disconnect() {}
}

globalThis.ResizeObserver ??= ResizeObserverOfNoLayout;

// Nor has a range of text a box: the editor asks for the caret's to scroll
// it into view, and gets an empty one, as of an element without layout.
if (typeof Range !== 'undefined') {
  Range.prototype.getClientRects ??= () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect ??= () => new DOMRect();
}
