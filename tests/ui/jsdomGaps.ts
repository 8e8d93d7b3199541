// What the web view has and jsdom lacks. jsdom lays nothing out, so no
// element ever changes size: an observer of sizes never reports.
class ResizeObserverOfNoLayout {
  observe() {}
  unobserve() {}
  disconnect() {}
}

globalThis.ResizeObserver ??= ResizeObserverOfNoLayout;
