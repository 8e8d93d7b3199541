import { invoke } from '../../lib/invoke';

// One text the journal of unsaved texts kept, under the key it was kept by.
export interface JournalEntry {
  key: string;
  untitled: boolean;
  text: string;
}

// The page's entry asks for the kept texts as soon as it runs, so that the
// answer comes while the interface's modules load rather than after them;
// the journal takes that answer when it starts, or asks itself when no one
// asked before.
let asked: Promise<JournalEntry[]> | null = null;

function readEntries(): Promise<JournalEntry[]> {
  return invoke<JournalEntry[]>('plugin:journal|entries').catch((error: unknown) => {
    console.error('The journal of unsaved texts could not be read:', error);
    return [];
  });
}

export function askJournalEntries(): void {
  asked ??= readEntries();
}

// The kept texts, an unreadable journal being an empty one; each call after
// the first asks anew.
export function takeJournalEntries(): Promise<JournalEntry[]> {
  const answer = asked ?? readEntries();
  asked = null;
  return answer;
}
