// A closed large document leaves its text, its tree and its editor's
// elements (a closed book or PDF, its pages) for the script engine to
// collect, and the engine's caches (fonts, glyphs, styles, compiled code)
// hold what it filled them with; on its own schedule the engine gives most
// of that back only much later. Once they have left the page, the page asks
// the shell for one release, which the web process's extension runs: a
// collection and the caches emptied, and with no document left open the
// compiled code too. Releasing at any other time, while a document is being
// edited, would only slow the typing.

// From this size on a closed document's text is worth a collection.
export const largeTextSize = 256 * 1024;
// Time for the closed editor to leave the page and its records to go.
export const releaseDelayMs = 1_000;

let pending: ReturnType<typeof setTimeout> | null = null;
// Whether the latest closing left no tab open.
let noneOpen = false;

// Asks for one release a moment after documents of these text sizes closed,
// when one of them was large or no tab is left: with none open, the window
// idles on what the closed ones left. Closings close together share it, and
// the latest of them tells whether a document is still open.
export function releaseAfterClosing(closedTextSizes: readonly number[], noneLeftOpen: boolean): void {
  if (closedTextSizes.length === 0) return;
  noneOpen = noneLeftOpen;
  if (!noneLeftOpen && !closedTextSizes.some((size) => size >= largeTextSize)) return;
  if (pending !== null) return;
  pending = setTimeout(() => {
    pending = null;
    // Absent outside the shell (and in an older one), and in a test whose
    // page went away before the moment came: nothing to ask then.
    void globalThis.window?.webkit?.messageHandlers?.norvaneMemory?.postMessage(noneOpen);
  }, releaseDelayMs);
}
