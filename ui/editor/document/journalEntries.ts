import { invoke } from '../../lib/invoke';

// One text the journal of unsaved texts kept, under the key it was kept by,
// with the digest of its file's bytes as last read or written when it was
// typed (null for an untitled text, and where it is not known).
export interface JournalEntry {
  key: string;
  untitled: boolean;
  text: string;
  digest: string | null;
}

// What the journal holds: its entries, and how many entry files it left
// unread on disk because they were over its budget.
export interface JournalContents {
  entries: JournalEntry[];
  leftOver: number;
}

const empty: JournalContents = { entries: [], leftOver: 0 };

// The page's entry asks for the kept texts as soon as it runs, so that the
// answer comes while the interface's modules load rather than after them;
// the journal takes that answer when it starts, or asks itself when no one
// asked before.
let asked: Promise<JournalContents> | null = null;

// An entry kept before entries carried a digest has none: its file's bytes
// are unknown.
function readEntries(): Promise<JournalContents> {
  return invoke<{ entries: JournalEntry[]; left_over: number }>('plugin:journal|entries').then(
    ({ entries, left_over }) => ({ entries: entries.map((entry) => ({ ...entry, digest: entry.digest ?? null })), leftOver: left_over }),
    (error: unknown) => {
      console.error('The journal of unsaved texts could not be read:', error);
      return empty;
    },
  );
}

export function askJournalEntries(): void {
  asked ??= readEntries();
}

// The kept texts, an unreadable journal being an empty one; each call after
// the first asks anew.
export function takeJournalEntries(): Promise<JournalContents> {
  const answer = asked ?? readEntries();
  asked = null;
  return answer;
}
