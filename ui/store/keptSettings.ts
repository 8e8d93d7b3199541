import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { reportStorageProblem } from './storageProblems';

// Browser storage can lose the settings without a word: with its file
// replaced by a folder or by garbage, cut short, or on a full disk, the
// engine starts empty and keeps later changes in memory only. A mark in the
// data folder, outside that storage, says that settings were stored, so a
// start that finds none can say so; and setting the mark once a run tells
// whether the data folder still takes writes.
const markFile = 'stored-settings.json';
const markKey = 'stored';

let checkDone: () => void = () => {};
const checked = new Promise<void>((resolve) => {
  checkDone = resolve;
});
let checking = false;
let marking = false;

const failureText = (reason: unknown) => errorText(reason, String(reason));

// The mark's store, or null when its file cannot be read (not there is
// fine): that says nothing about whether settings are kept.
async function markStore(): Promise<number | null> {
  try {
    return await invoke<number>('plugin:store|load', { path: markFile });
  } catch {
    return null;
  }
}

// Fails only when the mark could not be saved.
async function writeMark(stored: boolean): Promise<void> {
  const rid = await markStore();
  if (rid === null) return;
  await invoke('plugin:store|set', { rid, key: markKey, value: stored });
  await invoke('plugin:store|save', { rid });
}

// Once a run, when the interface is up: settings were stored before, yet
// the store found none (`recordFound` false). A mark that cannot be read
// says nothing either way.
export async function checkMark(recordFound: boolean): Promise<void> {
  if (checking) return checked;
  checking = true;
  try {
    const rid = await markStore();
    const [stored] = rid === null ? [null] : await invoke<[unknown, boolean]>('plugin:store|get', { rid, key: markKey });
    if (stored === true && !recordFound) reportStorageProblem({ kind: 'unreadable' });
  } catch {
    // Nothing to compare with.
  } finally {
    checkDone();
  }
}

// After a write of the record went through: the first of a run sets the
// mark, once the check has read it. A mark that cannot be saved means that
// nothing written to the data folder is kept.
export function noteRecordStored(): void {
  if (marking) return;
  marking = true;
  checked.then(() => writeMark(true)).catch((reason: unknown) => {
    reportStorageProblem({ kind: 'notKept', reason: failureText(reason) });
  });
}

// The settings were removed on purpose: the next start finds none and need
// not say so.
export async function clearMark(): Promise<void> {
  try {
    await writeMark(false);
  } catch {
    // At worst the next start says that the settings could not be read.
  }
}
