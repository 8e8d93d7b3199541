// Saves run one after another: a question about a document, or its write,
// ends before the next save looks at the disk.

let saveQueue: Promise<unknown> = Promise.resolve();

export function inTurn<T>(step: () => Promise<T>): Promise<T> {
  const result = saveQueue.then(step);
  saveQueue = result.catch(() => undefined);
  return result;
}

// Resolves once every save started before has ended.
export function savesSettled(): Promise<void> {
  return inTurn(() => Promise.resolve());
}
