// What went wrong with the stored settings, on its way to the user. The store
// finds these before anything is shown, and storage may refuse a write at any
// time; the shell, once mounted, tells them in the interface's language.

export type StorageProblem =
  // Settings stored earlier are gone or unreadable; the defaults are used.
  | { kind: 'unreadable' }
  // A stored field was too large to keep and is back at its default.
  | { kind: 'oversized' }
  // A change could not be stored; it lasts until the page ends.
  | { kind: 'notKept'; reason: string };

type Listener = (problems: StorageProblem[]) => void;

let listener: Listener | null = null;
let waiting: StorageProblem[] = [];

export function reportStorageProblem(problem: StorageProblem): void {
  // A change that could not be stored is a failure of the program's: the
  // error log keeps it too.
  if (problem.kind === 'notKept') console.error('Settings could not be stored:', problem.reason);
  if (listener) listener([problem]);
  else waiting.push(problem);
}

// Hands `next` every problem found so far, together, and each later one as
// it comes. One listener at a time; the returned function removes it.
export function listenForStorageProblems(next: Listener): () => void {
  listener = next;
  if (waiting.length > 0) {
    const found = waiting;
    waiting = [];
    next(found);
  }
  return () => {
    if (listener === next) listener = null;
  };
}
