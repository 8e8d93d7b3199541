import { textsChanged } from './textsChanged';

// Saves run one after another: a question about a document, or its write,
// ends before the next save looks at the disk.

let saveQueue: Promise<unknown> = Promise.resolve();

// Each save may have put a text on disk, or taken the file's text in place
// of an edit.
export function inTurn<T>(step: () => Promise<T>): Promise<T> {
  const result = saveQueue.then(step).finally(textsChanged);
  saveQueue = result.catch(() => undefined);
  return result;
}

// Resolves once every save started before has ended.
export function savesSettled(): Promise<void> {
  return inTurn(() => Promise.resolve());
}
