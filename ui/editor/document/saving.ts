import { translateNow } from '../../i18n';
import { askQuestion } from '../../lib/askQuestion';
import { contentDigest } from '../../lib/contentDigest';
import { errorText } from '../../lib/errorText';
import { invoke } from '../../lib/invoke';
import { tabLabel } from '../../kit/tabLabel';
import { useToastStore } from '../../kit/toastStore';
import { useAppStore } from '../../store/useAppStore';
import { askAboutDiskChange, type DiskChange, type DiskChoice, diskStateOf, refusedAsChanged } from './diskCheck';
import { failedClass, savedClass, statusTime } from './saveStatus';
import {
  askedDiskStates,
  diskDigests,
  heldEdits,
  lineEndings,
  lossyReads,
  recordRead,
  recoveredEdits,
  removedFile,
  reportedFailures,
  savedTexts,
  textForDisk,
  textFromDisk,
} from './pathRecords';
import { currentDocument, flushEditorChanges, getDocumentText, noteSaveMessage, noteWritten, writtenEncoding } from './shownDocument';
import { inTurn } from './saveQueue';

// Writing one document: the questions a write asks first (a change made by
// another program, bytes lost in decoding), the write, and how its outcome
// reaches the user.

const markdownFilter = { name: 'Markdown', extensions: ['md'] };

// 'exit': an auto save as the process ends, which can ask nothing.
export type SaveKind = 'manual' | 'auto' | 'exit';

// "saved": the text is on disk. "reloaded": the user took the file's text in
// place of the edit. "kept": nothing was written; the edit stays in the
// editor or among the held edits.
type SaveOutcome = 'saved' | 'reloaded' | 'kept';

function showSaved(path: string, what: string, loadedAs = path): void {
  noteSaveMessage(path, `${what} ${statusTime()}`, savedClass, loadedAs);
}

// `diskDigest`: the file is written over only while it holds the bytes of
// that digest, which the core checks at the moment of the write; null for a
// new file, or one the user chose to write over as it is now.
async function writeDocument(path: string, text: string, diskDigest: string | null): Promise<void> {
  const content = textForDisk(path, text);
  await invoke('write_file', diskDigest === null ? { path, content } : { path, content, diskDigest });
  savedTexts.set(path, text);
  diskDigests.set(path, contentDigest(content));
  // The next load must decode the UTF-8 now on disk, not the encoding the
  // file was read in.
  useAppStore.getState().setFileEncoding(path, writtenEncoding);
  noteWritten(path);
  if (heldEdits.get(path) === text) heldEdits.delete(path);
  askedDiskStates.delete(path);
  reportedFailures.delete(path);
  lossyReads.delete(path);
  recoveredEdits.delete(path);
}

// The reason reaches the user, not only the console. A manual save says so
// every time; an auto save that keeps failing for one document says it once.
function reportFailure(path: string, error: unknown, kind: SaveKind): void {
  console.error(kind === 'manual' ? 'Save failed:' : 'Auto-save failed:', error);
  if (kind === 'manual') noteSaveMessage(path, '保存失败', failedClass);
  else if (reportedFailures.has(path)) return;
  const reason = errorText(error, String(error));
  reportedFailures.set(path, reason);
  useToastStore.getState().showToast('error', translateNow('saveFailedWithReason', { name: tabLabel(path), error: reason }));
}

// The file's text replaces the edit: recorded as the saved text with what its
// read found, the held edit dropped, and the shown document read again in
// the encoding the file's text was found in.
function takeDiskText(path: string, state: Extract<DiskChange, { kind: 'changed' }>): void {
  useAppStore.getState().setFileEncoding(path, state.encoding);
  savedTexts.set(path, textFromDisk(path, state.text));
  recoveredEdits.delete(path);
  recordRead(path, state);
  heldEdits.delete(path);
  askedDiskStates.delete(path);
  reportedFailures.delete(path);
  readShownAgain(path);
}

// The host reads the shown document's file again, as when it is opened.
function readShownAgain(path: string): void {
  if (currentDocument()?.path === path) window.dispatchEvent(new CustomEvent('document:reload', { detail: { path } }));
}

// What the file held when the user was asked about it.
function seenOnDisk(state: DiskChange): string | typeof removedFile {
  if (state.kind === 'removed') return removedFile;
  return state.kind === 'changed' ? state.digest : state.reason;
}

interface DiskDecision {
  choice: DiskChoice;
  // What the write may replace (see writeDocument).
  diskDigest: string | null;
}

// Whether to write over the file, and over which bytes. Yes while it still
// holds what was last read or written; otherwise the user decides, also when
// it can no longer be read (another program may have put something there
// that is no text). An auto save asks once per change on disk; a manual save
// asks every time; a save at exit keeps the edit.
async function confirmDiskWrite(path: string, kind: SaveKind): Promise<DiskDecision> {
  const recorded = diskDigests.get(path);
  if (recorded === undefined) return { choice: 'overwrite', diskDigest: null };
  const state = await diskStateOf(path, recorded);
  if (state.kind === 'unchanged') return { choice: 'overwrite', diskDigest: recorded };
  // Written over, a changed file must still hold what the user was asked
  // about; a removed or unreadable one is written whatever is there by then.
  const diskDigest = state.kind === 'changed' ? state.digest : null;
  if (kind === 'exit') return { choice: 'keep', diskDigest };
  const seen = seenOnDisk(state);
  if (kind === 'auto' && askedDiskStates.get(path) === seen) return { choice: 'keep', diskDigest };
  askedDiskStates.set(path, seen);
  const choice = await askAboutDiskChange(path, state);
  if (choice === 'reload' && state.kind === 'changed') takeDiskText(path, state);
  return { choice, diskDigest };
}

// Whether to write a text that was read with undecodable bytes replaced:
// only when the user agrees, since the write destroys those bytes. An auto
// save asks once per read; a manual save asks every time; a save at exit
// never writes it.
async function confirmLossyWrite(path: string, kind: SaveKind): Promise<boolean> {
  const asked = lossyReads.get(path);
  if (asked === undefined) return true;
  if (kind === 'exit' || (kind === 'auto' && asked)) return false;
  lossyReads.set(path, true);
  const answer = await askQuestion(translateNow('lossyTextSave', { name: tabLabel(path) }), [
    translateNow('questionSave'),
    translateNow('questionCancel'),
  ]);
  return answer === 0;
}

// A manual save writes even an unchanged document; a failed write changes
// nothing, so the next save tries again. A text recovered after a crash or
// at a start goes to disk only by the user's own save. Another program may
// change the file between the look at it and the write: the core then
// refuses the write, and the user is asked about that change, once; a file
// that keeps changing under a second write is reported as a failed save.
export async function saveNamed(path: string, text: string, kind: SaveKind): Promise<SaveOutcome> {
  if (kind !== 'manual' && recoveredEdits.has(path)) return 'kept';
  if (kind !== 'manual' && savedTexts.get(path) === text) return 'saved';
  let decision = await confirmDiskWrite(path, kind);
  if (decision.choice === 'overwrite' && !(await confirmLossyWrite(path, kind))) return 'kept';
  for (let attempt = 0; decision.choice === 'overwrite'; attempt += 1) {
    try {
      await writeDocument(path, text, decision.diskDigest);
    } catch (error) {
      if (attempt > 0 || !refusedAsChanged(error)) {
        reportFailure(path, error, kind);
        return 'kept';
      }
      decision = await confirmDiskWrite(path, kind);
      continue;
    }
    showSaved(path, kind === 'manual' ? '已手动保存' : '已自动保存');
    return 'saved';
  }
  return decision.choice === 'reload' ? 'reloaded' : 'kept';
}

// Writes the held edit of a document that is no longer shown, unless it was
// shown again or dropped meanwhile: then there is nothing of it to write.
export async function saveHeldEdit(path: string): Promise<void> {
  const text = heldEdits.get(path);
  if (text !== undefined) await saveNamed(path, text, 'auto');
}

// "未保存文档2.md" suggests itself; ".md" alone suggests "未命名.md".
function suggestedFileName(untitledName: string): string {
  const stem = untitledName.endsWith('.md') ? untitledName.slice(0, -'.md'.length) : untitledName;
  return `${stem || '未命名'}.md`;
}

// Answers the path the text was saved under, or null when it was not.
// Cancelling the dialog leaves the document untitled and shows nothing.
export async function saveUntitledAs(name: string, text: string): Promise<string | null> {
  try {
    const chosen = await invoke<string | null>('plugin:dialog|save', {
      options: { defaultPath: suggestedFileName(name), filters: [markdownFilter] },
    });
    if (!chosen) return null;
    // A new file, even where one was read before: the untitled text's own
    // "\n" line endings go to disk.
    lineEndings.delete(chosen);
    await writeDocument(chosen, text, null);
    useAppStore.getState().renameFile(name, chosen);
    showSaved(chosen, '已保存', name);
    return chosen;
  } catch (error) {
    reportFailure(name, error, 'manual');
    return null;
  }
}

// An untitled text is held in memory only, so holding it never waits; the
// status bar says so when `announce`.
export function holdUntitled(path: string, text: string, announce = true): void {
  savedTexts.set(path, text);
  if (announce) showSaved(path, '已缓存');
}

// A document shown again from its kept editor without reading its file: the
// file is read now, in turn with the saves, and compared with the text last
// read or written. When another program changed, removed or replaced it and
// the shown text has no edit of its own, the document is read again, as when
// it is opened: the new text, or why the file cannot be read, is shown. With
// an edit, the edit stays and the next save asks about the change.
export function recheckShownDocument(path: string): Promise<void> {
  return inTurn(async () => {
    const recorded = savedTexts.get(path);
    const recordedDigest = diskDigests.get(path);
    if (recorded === undefined || recordedDigest === undefined) return;
    const state = await diskStateOf(path, recordedDigest);
    if (state.kind === 'unchanged') return;
    flushEditorChanges();
    const shown = currentDocument();
    if (shown?.path !== path || shown.untitled || heldEdits.has(path)) return;
    if (getDocumentText() !== recorded || savedTexts.get(path) !== recorded) return;
    if (state.kind === 'changed') takeDiskText(path, state);
    else readShownAgain(path);
  });
}
