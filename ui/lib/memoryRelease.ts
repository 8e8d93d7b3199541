// A closed large document leaves its text, its tree and its editor's
// elements (a closed book or PDF, its pages) for the script engine to
// collect, which on its own schedule gives most of that memory back only
// much later. Once they have left the page, the page asks the shell for one
// collection, which the web process's extension runs. Collecting at any
// other time, while a document is being edited, would only slow the typing.

// From this size on a closed document's text is worth a collection.
export const largeTextSize = 256 * 1024;
// Time for the closed editor to leave the page and its records to go.
export const releaseDelayMs = 1_000;

let pending: ReturnType<typeof setTimeout> | null = null;

// Asks for one collection a moment after documents of these text sizes
// closed, when one of them was large or no tab is left: with none open, the
// window idles on what the closed ones left. Closings close together share
// it.
export function releaseAfterClosing(closedTextSizes: readonly number[], noneLeftOpen: boolean): void {
  if (closedTextSizes.length === 0 || pending !== null) return;
  if (!noneLeftOpen && !closedTextSizes.some((size) => size >= largeTextSize)) return;
  pending = setTimeout(() => {
    pending = null;
    // Absent outside the shell (and in an older one), and in a test whose
    // page went away before the moment came: nothing to ask then.
    globalThis.window?.webkit?.messageHandlers?.norvaneMemory?.postMessage(null);
  }, releaseDelayMs);
}
