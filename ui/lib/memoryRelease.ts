// A closed large document leaves its text, its tree and its editor's
// elements (a closed book or PDF, its pages) for the script engine to
// collect, which on its own schedule gives most of that memory back only
// much later. Once they have left the page, the page asks the shell for one
// collection, which the web process's extension runs. Collecting at any
// other time, while a document is being edited, would only slow the typing.
//
// The engine's caches and its compiled code, which grow with every document
// opened, go in a deep release once the window has stayed without a
// document for a while: the next opening compiles again what it runs, and
// one soon after the last tab closed would pay for that.

// From this size on a closed document's text is worth a collection.
export const largeTextSize = 256 * 1024;
// Time for the closed editor to leave the page and its records to go.
export const releaseDelayMs = 1_000;
// How long the window stays without a document before its compiled code goes.
export const idleReleaseDelayMs = 30_000;

let pending: ReturnType<typeof setTimeout> | null = null;
let idlePending: ReturnType<typeof setTimeout> | null = null;
// The engine's collection stops the page while it runs: one that falls due
// while a long document is being loaded waits for the loads to end, rather
// than hold up the document being opened (closing the last large tab and
// opening the next document often come together).
let loadsUnderWay = 0;
let collectionWaits = false;

// Absent outside the shell (and in an older one), and in a test whose page
// went away before the moment came: nothing to ask then. `deep`: the
// engine's caches and compiled code go too, otherwise a collection.
function askRelease(deep: boolean): void {
  void globalThis.window?.webkit?.messageHandlers?.norvaneMemory?.postMessage(deep);
}

// Told at every change of the open documents, with the text sizes of those
// that closed. Asks for one collection a moment after closings when one of them
// was large or no tab is left: with none open, the window idles on what the
// closed ones left. Closings close together share it. With no tab left, the
// deep release follows unless a document opens first.
export function releaseAfterClosing(closedTextSizes: readonly number[], noneLeftOpen: boolean): void {
  if (!noneLeftOpen && idlePending !== null) {
    clearTimeout(idlePending);
    idlePending = null;
  }
  if (closedTextSizes.length === 0) return;
  if (noneLeftOpen && idlePending === null) {
    idlePending = setTimeout(() => {
      idlePending = null;
      askRelease(true);
    }, idleReleaseDelayMs);
  }
  if (pending !== null || collectionWaits || (!noneLeftOpen && !closedTextSizes.some((size) => size >= largeTextSize))) return;
  collectSoon();
}

function collectSoon(): void {
  pending = setTimeout(() => {
    pending = null;
    if (loadsUnderWay > 0) collectionWaits = true;
    else askRelease(false);
  }, releaseDelayMs);
}

// Tells that a long document's load has started; the answer tells that it
// ended (once is enough, more are ignored).
export function longLoadStarted(): () => void {
  loadsUnderWay += 1;
  let ended = false;
  return () => {
    if (ended) return;
    ended = true;
    loadsUnderWay -= 1;
    if (loadsUnderWay > 0 || !collectionWaits) return;
    collectionWaits = false;
    collectSoon();
  };
}
