import { translateNow } from '../../i18n';
import { askQuestion } from '../../lib/askQuestion';
import { errorText } from '../../lib/errorText';
import { invoke } from '../../lib/invoke';
import { tabLabel } from '../../kit/tabLabel';
import type { ReadRecord } from './pathRecords';
import { readDocumentAfresh, readFailureText } from './readDocument';

// What the file holds now, compared with what was last read from or written
// to it. Another program may have changed or removed it since, or put
// something there that cannot be read (a folder, a file that is no text). A
// changed file carries its text, the encoding it was read in and what the
// read found.
export type DiskState =
  | { kind: 'unchanged' }
  | ({ kind: 'changed'; text: string; encoding: string } & ReadRecord)
  | { kind: 'removed' }
  | { kind: 'unreadable'; reason: string };
export type DiskChange = Exclude<DiskState, { kind: 'unchanged' }>;

// What the user chose for a file changed on disk: write over it, take the
// file's text in place of the edits, or write nothing and keep the edits.
export type DiskChoice = 'overwrite' | 'reload' | 'keep';

const unchanged: DiskState = { kind: 'unchanged' };

// What "write_file" answers, instead of writing, when the file no longer
// holds the bytes it was told of (the core's `changed_meanwhile`).
const changedOnDiskError = 'IO error: File was changed, moved or replaced by another program';

export function refusedAsChanged(error: unknown): boolean {
  return errorText(error, '') === changedOnDiskError;
}

// Reads the file again as a new file is read (another program may have
// written it in another encoding) and compares its bytes, by their digest,
// with those last read or written: a text that decodes differently now (the
// user chose another encoding) is no change.
export async function diskStateOf(path: string, recordedDigest: string): Promise<DiskState> {
  try {
    const { content, encoding, lossy, digest } = await readDocumentAfresh(path);
    return digest === recordedDigest ? unchanged : { kind: 'changed', text: content, encoding, lossy, digest };
  } catch (error) {
    const exists = await invoke<boolean>('path_exists', { path }).catch(() => true);
    return exists === false ? { kind: 'removed' } : { kind: 'unreadable', reason: readFailureText(error) };
  }
}

// Asks what to do about a file another program changed, removed or made
// unreadable. A dismissed question keeps the edits and writes nothing.
export async function askAboutDiskChange(path: string, state: DiskChange): Promise<DiskChoice> {
  const name = tabLabel(path);
  if (state.kind !== 'changed') {
    const question =
      state.kind === 'removed'
        ? translateNow('fileRemovedOnDisk', { name })
        : translateNow('fileUnreadableOnDisk', { name, reason: state.reason });
    const save = translateNow(state.kind === 'removed' ? 'questionSave' : 'questionOverwrite');
    const answer = await askQuestion(question, [save, translateNow('questionCancel')]);
    return answer === 0 ? 'overwrite' : 'keep';
  }
  const answer = await askQuestion(translateNow('fileChangedOnDisk', { name }), [
    translateNow('questionOverwrite'),
    translateNow('questionReload'),
    translateNow('questionCancel'),
  ]);
  if (answer === 0) return 'overwrite';
  return answer === 1 ? 'reload' : 'keep';
}
