import { translateNow } from '../../i18n';
import { errorText } from '../../lib/errorText';
import { invoke } from '../../lib/invoke';
import { tabLabel } from '../../kit/tabLabel';
import { useToastStore } from '../../kit/toastStore';
import { absoluteForm } from '../../lib/workingFolder';
import { useAppStore } from '../../store/useAppStore';
import { diskStateOf } from './diskCheck';
import { type JournalEntry, takeJournalEntries } from './journalEntries';
import { saveBeforeExit, type UnsavedText, unsavedTexts } from './leaving';
import { digestTypedAgainst, diskDigests, heldEdits, recoveredEdits, savedTexts, unknownDigest } from './pathRecords';
import { flushEditorChanges, getDocumentText } from './shownDocument';
import { onTextsChanged } from './textsChanged';

// The journal of unsaved texts: what closing the window would lose is handed
// to the native side a moment after it is typed, and dropped there once it
// is on disk or gone. A crashed page, a signal or a power cut then loses at
// most that moment's keys: the page loaded next, or the next start, takes
// the texts back before it first renders.

// How long after a change the journal looks: the keys typed meanwhile are
// what a crash can take.
export const journalDelay = 200;
// The shown editor writes a text this long at once when asked; a longer one
// is journaled as the editor reports it, which it does in steps that keep the
// page drawing.
export const flushLimit = 200_000;

// What the native journal holds for an entry: the text, and the digest of
// the file's bytes it was typed against.
interface Journaled {
  text: string;
  digest: string | null;
}

// Entry → what the native journal holds for it.
const journaled = new Map<string, Journaled>();
// Entries whose failure to be kept the user has been told of.
const reportedFailures = new Set<string>();
let timer: ReturnType<typeof setTimeout> | null = null;
let queue: Promise<void> = Promise.resolve();
let stepQueued = false;
let running = false;
let recovered: Promise<RecoveredTexts> | null = null;

const entryOf = (untitled: boolean, key: string) => JSON.stringify([untitled, key]);

// A named text is kept under its file's absolute path, the only key the
// journal takes back: a tab may name its file relative to the program's
// working folder ("./notes.md").
const keyOf = ({ path, untitled }: UnsavedText) => (untitled ? path : (absoluteForm(path) ?? path));

const journaledOf = ({ path, untitled, text }: UnsavedText): Journaled => ({
  text,
  digest: untitled ? null : digestTypedAgainst(path),
});

async function keep(unsaved: UnsavedText): Promise<void> {
  const { path, untitled } = unsaved;
  const key = keyOf(unsaved);
  const entry = entryOf(untitled, key);
  const kept = journaledOf(unsaved);
  try {
    await invoke('plugin:journal|keep', { key, untitled, ...kept });
    journaled.set(entry, kept);
    reportedFailures.delete(entry);
  } catch (error) {
    console.error('Keeping an unsaved text failed:', error);
    if (reportedFailures.has(entry)) return;
    reportedFailures.add(entry);
    const reason = errorText(error, String(error));
    useToastStore.getState().showToast('warning', translateNow('journalFailed', { name: tabLabel(path), error: reason }));
  }
}

async function drop(entry: string): Promise<void> {
  const [untitled, key] = JSON.parse(entry) as [boolean, string];
  try {
    await invoke('plugin:journal|drop', { key, untitled });
    journaled.delete(entry);
    reportedFailures.delete(entry);
  } catch (error) {
    console.error('Dropping a saved text from the journal failed:', error);
  }
}

// Brings the native journal in line with the unsaved texts as they are when
// the step runs: new texts first, so a text renamed (an untitled one taken
// back under a new name) is never missing from it.
async function journalStep(): Promise<void> {
  stepQueued = false;
  if (!running) return;
  const wanted = new Set<string>();
  for (const unsaved of unsavedTexts()) {
    const entry = entryOf(unsaved.untitled, keyOf(unsaved));
    wanted.add(entry);
    const held = journaled.get(entry);
    const now = journaledOf(unsaved);
    if (held?.text !== now.text || held.digest !== now.digest) await keep(unsaved);
  }
  for (const entry of [...journaled.keys()]) if (!wanted.has(entry)) await drop(entry);
}

// Journals now whatever is unsaved. Resolves once the native journal holds it.
function journalNow(): Promise<void> {
  if (timer !== null) clearTimeout(timer);
  timer = null;
  if (!stepQueued) {
    stepQueued = true;
    queue = queue.then(journalStep);
  }
  return queue;
}

function journalSoon(): void {
  if (!running || timer !== null) return;
  timer = setTimeout(() => {
    timer = null;
    if (getDocumentText().length <= flushLimit) flushEditorChanges();
    void journalNow();
  }, journalDelay);
}

// A named text becomes its file's held edit, shown in place of the file's
// text once the document is, and written only by the user's save, which
// first compares the file with the bytes the text was typed against; an
// untitled one becomes a new untitled document. Answers the tab's name.
function takeBack({ key, untitled, text, digest }: JournalEntry): string {
  const store = useAppStore.getState();
  if (untitled) {
    store.newFile();
    const name = useAppStore.getState().activeFile!;
    savedTexts.set(name, text);
    return name;
  }
  heldEdits.set(key, text);
  recoveredEdits.set(key, digest);
  diskDigests.set(key, digest ?? unknownDigest);
  if (!store.openFiles.includes(key)) useAppStore.setState({ openFiles: [...store.openFiles, key] });
  return key;
}

// What the start took back, for the note that tells the user: each text by
// its file's full path (or its untitled name), the files that no longer
// hold the bytes their text was typed against, and how many texts the
// journal left unread over its budget.
export interface RecoveredTexts {
  names: string[];
  changed: string[];
  leftOver: number;
}

// A file whose bytes the journal did not know is not called changed: its
// save asks all the same.
async function changedSince(entries: JournalEntry[]): Promise<string[]> {
  const named = entries.filter((entry) => !entry.untitled && entry.digest !== null);
  const states = await Promise.all(named.map((entry) => diskStateOf(entry.key, entry.digest!)));
  return named.filter((_entry, index) => states[index].kind !== 'unchanged').map((entry) => entry.key);
}

// Takes back the texts an earlier page or start kept and did not save, then
// journals every change. The document that was active stays so when it is
// among them; otherwise the first of them becomes active. A journal that
// cannot be read is reported in the console and left as it is.
export async function startJournal(): Promise<void> {
  const { entries, leftOver } = await takeJournalEntries();
  const active = useAppStore.getState().activeFile;
  const taken = entries.map((entry) => {
    journaled.set(entryOf(entry.untitled, entry.key), { text: entry.text, digest: entry.untitled ? null : entry.digest });
    return takeBack(entry);
  });
  if (taken.length > 0) useAppStore.getState().setActiveFile(active !== null && taken.includes(active) ? active : taken[0]);
  recovered = changedSince(entries).then((changed) => ({ names: taken, changed, leftOver }));
  running = true;
  onTextsChanged(journalSoon);
  useAppStore.subscribe((state, previous) => {
    if (state.openFiles !== previous.openFiles || state.unsavedFiles !== previous.unsavedFiles) journalSoon();
  });
  // Untitled texts were taken back under names of this page.
  if (taken.length > 0) journalSoon();
}

// What the start took back, handed out once, when its files have been
// looked at; nothing after that.
export function takeRecoveredTexts(): Promise<RecoveredTexts> {
  const answer = recovered ?? Promise.resolve({ names: [], changed: [], leftOver: 0 });
  recovered = null;
  return answer;
}

// Keys typed just before a signal may still be on their way: the shell hands
// the page one key at a time, the next once the page has taken the last.
// They are waited for until none has come for `inputQuietMs`, for at most
// `inputWaitMs`.
export const inputQuietMs = 300;
export const inputWaitMs = 1_500;

function inputSettled(): Promise<void> {
  return new Promise((resolve) => {
    const began = Date.now();
    let quiet: ReturnType<typeof setTimeout> | undefined;
    const settled = () => {
      clearTimeout(quiet);
      window.removeEventListener('keydown', keyCame, true);
      resolve();
    };
    const keyCame = () => {
      clearTimeout(quiet);
      quiet = setTimeout(settled, Math.min(inputQuietMs, Math.max(0, began + inputWaitMs - Date.now())));
    };
    window.addEventListener('keydown', keyCame, true);
    keyCame();
  });
}

// Before the process ends by a signal: once the keys on their way are in,
// every unsaved text goes to the journal first, then what auto save would
// write is written, and what is on disk now leaves the journal.
export async function keepBeforeExit(): Promise<void> {
  await inputSettled();
  flushEditorChanges();
  await journalNow();
  await saveBeforeExit();
  await journalNow();
}

// The window closes, or the page reloads, with the user's consent: every text
// was saved, or the user chose not to save it. The journal is emptied and
// keeps nothing more from this page.
export async function endJournal(): Promise<void> {
  if (!running) return;
  running = false;
  if (timer !== null) clearTimeout(timer);
  timer = null;
  queue = queue.then(async () => {
    try {
      await invoke('plugin:journal|clear');
      journaled.clear();
    } catch (error) {
      console.error('Emptying the journal of unsaved texts failed:', error);
    }
  });
  await queue;
}
