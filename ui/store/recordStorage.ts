import type { PersistStorage, StorageValue } from 'zustand/middleware';
import { errorText } from '../lib/errorText';
import { isPlainRecord } from './fieldRules';
import { checkMark, noteRecordStored } from './keptSettings';
import { reportStorageProblem } from './storageProblems';
import type { StoredFields } from './types';

// Browser storage under the store: it reads the record once and writes it
// after every change, and says what went wrong instead of throwing. A write
// that throws would reach whatever action caused it, and an action fails
// half-way: a document would never finish opening.

let recordFound = false;
// Writes fail until one succeeds; the user hears of the first of them.
let failing = false;

const failureText = (reason: unknown) => errorText(reason, String(reason));

function readRecord(local: Storage, name: string): StorageValue<StoredFields> | null {
  const text = local.getItem(name);
  if (text === null) return null;
  let record: unknown;
  try {
    record = JSON.parse(text);
  } catch {
    record = null;
  }
  if (!isPlainRecord(record) || !isPlainRecord(record.state)) {
    reportStorageProblem({ kind: 'unreadable' });
    return null;
  }
  recordFound = true;
  return record as unknown as StorageValue<StoredFields>;
}

function writeRecord(local: Storage, name: string, value: StorageValue<StoredFields>): void {
  try {
    local.setItem(name, JSON.stringify(value));
  } catch (reason) {
    if (!failing) reportStorageProblem({ kind: 'notKept', reason: failureText(reason) });
    failing = true;
    return;
  }
  failing = false;
  noteRecordStored();
}

// None when the page may not use storage at all: the store then works in
// memory, with a console warning at each change.
export function recordStorage(): PersistStorage<StoredFields> | undefined {
  let local: Storage;
  try {
    local = window.localStorage;
  } catch (reason) {
    reportStorageProblem({ kind: 'notKept', reason: failureText(reason) });
    return undefined;
  }
  return {
    getItem: (name) => readRecord(local, name),
    setItem: (name, value) => writeRecord(local, name, value),
    removeItem: (name) => local.removeItem(name),
  };
}

// Once the interface is up: whether settings stored earlier were lost.
export function checkStoredSettings(): Promise<void> {
  return checkMark(recordFound);
}
