import { translateNow } from '../../i18n';
import { askQuestion } from '../../lib/askQuestion';
import { invoke } from '../../lib/invoke';
import { tabLabel } from '../../shell/tabLabel';
import { editorText } from './lineEndings';
import { readDocumentAfresh } from './readDocument';

// What the file holds now, compared with the text last read from or written
// to it. Another program may have changed or removed it since, or put
// something there that cannot be read (a folder). A changed file carries
// its text and the encoding it was read in.
export type DiskState =
  | { kind: 'unchanged' }
  | { kind: 'changed'; text: string; encoding: string }
  | { kind: 'removed' }
  | { kind: 'unreadable' };
export type DiskChange = Extract<DiskState, { kind: 'changed' | 'removed' }>;

// What the user chose for a file changed on disk: write over it, take the
// file's text in place of the edits, or write nothing and keep the edits.
export type DiskChoice = 'overwrite' | 'reload' | 'keep';

const unchanged: DiskState = { kind: 'unchanged' };

// Reads the file again as a new file is read (another program may have
// written it in another encoding) and compares it with the recorded text,
// which has "\n" line endings as the editors hold it, so the file's own line
// endings do not count. The check costs one read and one comparison when the
// texts agree.
export async function diskStateOf(path: string, recorded: string): Promise<DiskState> {
  try {
    const { content, encoding } = await readDocumentAfresh(path);
    return editorText(content) === recorded ? unchanged : { kind: 'changed', text: content, encoding };
  } catch {
    const exists = await invoke<boolean>('path_exists', { path }).catch(() => true);
    return exists === false ? { kind: 'removed' } : { kind: 'unreadable' };
  }
}

// Asks what to do about a file another program changed or removed. A
// dismissed question keeps the edits and writes nothing.
export async function askAboutDiskChange(path: string, state: DiskChange): Promise<DiskChoice> {
  const name = tabLabel(path);
  if (state.kind === 'removed') {
    const answer = await askQuestion(translateNow('fileRemovedOnDisk', { name }), [
      translateNow('questionSave'),
      translateNow('questionCancel'),
    ]);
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
