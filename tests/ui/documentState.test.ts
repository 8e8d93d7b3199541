import { renderHook, type RenderHookResult } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { countText } from '../../ui/editor/document/countText';
import { contentDigest } from '../../ui/lib/contentDigest';
import { idleReleaseDelayMs, largeTextSize, releaseDelayMs } from '../../ui/lib/memoryRelease';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

type DocumentState = typeof import('../../ui/editor/document/documentState');
type Store = (typeof import('../../ui/store/useAppStore'))['useAppStore'];
type ToastStore = (typeof import('../../ui/kit/toastStore'))['useToastStore'];
type AutoSave = ReturnType<DocumentState['useAutoSave']>;

// A fresh page for every test: the document state lives in its module.
let doc: DocumentState;
let useAppStore: Store;
let useToastStore: ToastStore;
let invoke: MockInstance<(cmd: string, args?: unknown) => Promise<unknown>>;
let host: RenderHookResult<AutoSave, { path: string | null }>;
let consoleError: MockInstance<typeof console.error>;

interface JournalEntry {
  key: string;
  untitled: boolean;
  text: string;
  digest?: string | null;
}

// What the native side answers: the files on disk, files it refuses to read
// (with the reason), the save dialog's choice, write failures, what another
// program does to the disk right before each of the next writes, the buttons
// pressed in questions (null: dismissed), and the journal of unsaved texts
// with the failure of its keeping.
const native = {
  disk: new Map<string, string>(),
  unreadable: new Map<string, string>(),
  chosenPath: null as string | null,
  dialogError: null as string | null,
  writeError: null as string | null,
  beforeWrites: [] as (() => void)[],
  answers: [] as (number | null)[],
  journal: new Map<string, JournalEntry>(),
  journalError: null as string | null,
  journalLeftOver: 0,
};

const writeCalls = () =>
  invoke.mock.calls.filter(([cmd]) => cmd === 'write_file').map(([, args]) => args as { path: string; content: string; diskDigest?: string });
// What was written where; `sentDigests` tells over what each write was allowed.
const writes = () => writeCalls().map(({ path, content }) => ({ path, content }));
const sentDigests = () => writeCalls().map(({ diskDigest }) => diskDigest);
const reads = () => invoke.mock.calls.filter(([cmd]) => cmd === 'read_file_with_encoding').map(([, args]) => args);
const dialogCalls = () => invoke.mock.calls.filter(([cmd]) => cmd === 'plugin:dialog|save').map(([, args]) => args);
const questions = () =>
  invoke.mock.calls.filter(([cmd]) => cmd === 'plugin:dialog|message').map(([, args]) => args as { message: string; buttons: string[] });
const statusElement = () => document.getElementById('save-status')!;
const status = () => statusElement().textContent;
const toast = () => useToastStore.getState().toast;

// The core's answer to a write over a file that no longer holds the bytes
// the page named by their digest.
const changedError = 'IO error: File was changed, moved or replaced by another program';

async function answer(cmd: string, args?: unknown): Promise<unknown> {
  const { path, content, diskDigest } = (args ?? {}) as { path: string; content: string; diskDigest?: string };
  if (cmd === 'write_file') {
    if (native.writeError) throw native.writeError;
    native.beforeWrites.shift()?.();
    const onDisk = native.disk.get(path);
    if (diskDigest !== undefined && (onDisk === undefined || contentDigest(onDisk) !== diskDigest)) throw changedError;
    native.disk.set(path, content);
    return null;
  }
  if (cmd === 'read_file_with_encoding') {
    if (native.unreadable.has(path)) throw native.unreadable.get(path);
    if (!native.disk.has(path)) throw `Path not found: ${path}`;
    const content = native.disk.get(path)!;
    return { content, encoding: 'UTF-8', confidence: 1, lossy: false, digest: contentDigest(content) };
  }
  if (cmd === 'read_file') {
    if (!native.disk.has(path)) throw `Path not found: ${path}`;
    return native.disk.get(path);
  }
  if (cmd === 'path_exists') return native.disk.has(path);
  if (cmd === 'plugin:dialog|save') {
    if (native.dialogError) throw native.dialogError;
    return native.chosenPath;
  }
  if (cmd === 'plugin:dialog|message') return native.answers.shift() ?? null;
  if (cmd.startsWith('plugin:journal|')) return answerJournal(cmd, (args ?? {}) as JournalEntry);
  throw `unexpected command ${cmd}`;
}

function answerJournal(cmd: string, { key, untitled, text, digest = null }: JournalEntry): unknown {
  const entry = JSON.stringify([untitled, key]);
  if (cmd === 'plugin:journal|keep') {
    if (native.journalError) throw native.journalError;
    native.journal.set(entry, { key, untitled, text, digest });
  } else if (cmd === 'plugin:journal|drop') native.journal.delete(entry);
  else if (cmd === 'plugin:journal|clear') native.journal.clear();
  else if (cmd === 'plugin:journal|entries') return { entries: [...native.journal.values()], left_over: native.journalLeftOver };
  else throw `unexpected command ${cmd}`;
  return null;
}

// The journal's entries as [key, untitled, text], in the order kept.
const journaled = () => [...native.journal.values()].map(({ key, untitled, text }) => [key, untitled, text]);

function showStatusBar(): void {
  document.body.innerHTML =
    '<span id="save-status"></span><span id="stats-lines">0 行</span><span id="stats-words">0 字</span><button id="stats-encoding">UTF-8</button>';
}

// What a read of the file `path` holds now finds, its text lossy or not.
const readOfDisk = (path: string, lossy = false) => ({ lossy, digest: contentDigest(native.disk.get(path)!) });

// What the editor host does with a document that loaded: it becomes active,
// what the read found is recorded, and its text is current and clean.
function openDocument(path: string, text: string): void {
  if (!doc.isUntitled(path)) {
    native.disk.set(path, text);
    useAppStore.getState().openFile(path);
    doc.recordRead(path, readOfDisk(path));
  }
  host.rerender({ path });
  doc.setDocumentPath(path);
  doc.setDocumentText(text);
  host.result.current.markClean(text);
}

// A named document whose file holds `read`, loaded as the host does: the
// editors get its text with "\n" line endings. Answers that text.
function openRead(path: string, read: string): string {
  const text = doc.textFromDisk(path, read);
  openDocument(path, text);
  native.disk.set(path, read);
  doc.recordRead(path, readOfDisk(path));
  return text;
}

function newUntitled(text = ''): string {
  useAppStore.getState().newFile();
  const name = useAppStore.getState().activeFile!;
  openDocument(name, text);
  return name;
}

// What the host does with a change the editor reports.
function edit(text: string): void {
  doc.setDocumentText(text);
  host.result.current.scheduleSave();
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'Date'] });
  vi.setSystemTime(new Date(2024, 0, 2, 9, 5, 3));
  // The store keeps its open tabs in browser storage and reads them back.
  localStorage.clear();
  vi.resetModules();
  doc = await import('../../ui/editor/document/documentState');
  ({ useAppStore } = await import('../../ui/store/useAppStore'));
  ({ useToastStore } = await import('../../ui/kit/toastStore'));
  invoke = vi.mocked((await import('../../ui/lib/invoke')).invoke) as never;
  invoke.mockReset();
  invoke.mockImplementation(answer);
  Object.assign(native, { disk: new Map(), unreadable: new Map(), chosenPath: null, dialogError: null, writeError: null, answers: [] });
  native.beforeWrites = [];
  Object.assign(native, { journal: new Map(), journalError: null, journalLeftOver: 0 });
  consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
  showStatusBar();
  host = renderHook(({ path }) => doc.useAutoSave(path), { initialProps: { path: null as string | null } });
});

afterEach(() => {
  host.unmount();
  consoleError.mockRestore();
  vi.useRealTimers();
});

describe('auto save', () => {
  it('writes once, ten seconds after the last of two changes nine seconds apart', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(9_000);
    edit('v2');
    await vi.advanceTimersByTimeAsync(9_999);
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'v2' }]);
    expect(status()).toBe('已自动保存 09:05:22');
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v2');
  });

  it('writes nothing for an unchanged named document and leaves the message', async () => {
    openDocument('/notes/a.md', 'same');
    statusElement().textContent = 'earlier message';
    edit('changed');
    edit('same');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(invoke).not.toHaveBeenCalled();
    expect(status()).toBe('earlier message');
  });

  it('holds an untitled text in memory and says so at every step, changed or not', async () => {
    const name = newUntitled();
    edit('draft');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(doc.savedTexts.get(name)).toBe('draft');
    expect(status()).toBe('已缓存 09:05:13');
    await vi.advanceTimersByTimeAsync(5_000);
    await doc.autoSaveActiveDocument();
    expect(status()).toBe('已缓存 09:05:18');
    expect(invoke).not.toHaveBeenCalled();
  });

  it('retries a failed write at the next step, keeping the message meanwhile', async () => {
    openDocument('/notes/a.md', 'v0');
    statusElement().textContent = 'earlier message';
    native.writeError = 'Permission denied';
    edit('v1');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(consoleError).toHaveBeenCalledWith('Auto-save failed:', 'Permission denied');
    expect(status()).toBe('earlier message');
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v0');
    native.writeError = null;
    await doc.autoSaveActiveDocument();
    expect(writes()).toEqual([
      { path: '/notes/a.md', content: 'v1' },
      { path: '/notes/a.md', content: 'v1' },
    ]);
    expect(status()).toBe('已自动保存 09:05:13');
  });

  it('keeps the newer text when a change arrives while a write is in flight', async () => {
    openDocument('/notes/a.md', 'v0');
    let finishWrite = () => {};
    invoke.mockImplementation((cmd, args) =>
      cmd === 'write_file' && writes().length === 1
        ? new Promise((resolve) => (finishWrite = () => resolve(answer(cmd, args))))
        : answer(cmd, args),
    );
    edit('v1');
    await vi.advanceTimersByTimeAsync(10_000);
    edit('v2');
    finishWrite();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toEqual([
      { path: '/notes/a.md', content: 'v1' },
      { path: '/notes/a.md', content: 'v2' },
    ]);
    expect(questions()).toEqual([]);
  });
});

describe('manual save', () => {
  it('writes an unchanged named document again and animates the message', async () => {
    openDocument('/notes/a.md', 'text');
    await doc.saveActiveDocument();
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'text' }]);
    expect(status()).toBe('已手动保存 09:05:03');
    expect(statusElement().getAttribute('class')).toBeNull();
    await vi.advanceTimersByTimeAsync(50);
    expect(statusElement().className).toBe('text-green-500 save-status-animate');
  });

  it('reports a failed write in red and keeps the recorded text', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    native.writeError = 'Disk full';
    await doc.saveActiveDocument();
    expect(consoleError).toHaveBeenCalledWith('Save failed:', 'Disk full');
    expect(status()).toBe('保存失败');
    await vi.advanceTimersByTimeAsync(50);
    expect(statusElement().className).toBe('text-red-500 save-status-animate');
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v0');
  });

  it('saves what the editor has not reported yet', async () => {
    openDocument('/notes/a.md', 'v0');
    doc.setEditorBinding({ flushChanges: () => edit('typed just now'), undo: () => {}, redo: () => {} });
    await doc.saveActiveDocument();
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'typed just now' }]);
  });
});

describe('Save As of an untitled document', () => {
  it.each([
    ['未保存文档2.md', '未保存文档2.md'],
    ['.md', '未命名.md'],
    ['draft', 'draft.md'],
    ['a.md.md', 'a.md.md'],
    ['/docs/Report.md', '/docs/Report.md'],
  ])('suggests %s as %s', async (name, suggested) => {
    useAppStore.setState({ openFiles: [name], activeFile: name, unsavedFiles: { [name]: '' } });
    openDocument(name, 'text');
    await doc.saveActiveDocument();
    expect(dialogCalls()).toEqual([
      { options: { defaultPath: suggested, filters: [{ name: 'Markdown', extensions: ['md'] }] } },
    ]);
  });

  it('writes the chosen file and renames the tab in place', async () => {
    useAppStore.getState().openFile('/notes/first.md');
    const name = newUntitled('# Plan');
    useAppStore.getState().openFile('/notes/last.md');
    useAppStore.getState().setActiveFile(name);
    native.chosenPath = '/notes/plan.md';
    await doc.saveActiveDocument();
    expect(writes()).toEqual([{ path: '/notes/plan.md', content: '# Plan' }]);
    const { openFiles, activeFile, unsavedFiles, fileEncodings } = useAppStore.getState();
    expect(openFiles).toEqual(['/notes/first.md', '/notes/plan.md', '/notes/last.md']);
    expect(activeFile).toBe('/notes/plan.md');
    expect(unsavedFiles).toEqual({});
    expect(fileEncodings['/notes/plan.md']).toBe('UTF-8');
    expect(doc.savedTexts.get('/notes/plan.md')).toBe('# Plan');
    expect(doc.savedTexts.has(name)).toBe(false);
    expect(status()).toBe('已保存 09:05:03');
  });

  it('does nothing when the dialog is cancelled', async () => {
    const name = newUntitled('draft');
    statusElement().textContent = 'earlier message';
    await doc.saveActiveDocument();
    expect(dialogCalls()).toHaveLength(1);
    expect(writes()).toEqual([]);
    expect(status()).toBe('earlier message');
    expect(useAppStore.getState().unsavedFiles).toEqual({ [name]: '' });
    expect(useAppStore.getState().activeFile).toBe(name);
  });

  it.each([
    ['the dialog fails', { dialogError: 'no display' }, 'no display'],
    ['the write fails', { chosenPath: '/ro/plan.md', writeError: 'Read-only file system' }, 'Read-only file system'],
  ])('stays untitled when %s', async (_case, failure, error) => {
    const name = newUntitled('draft');
    doc.savedTexts.set(name, 'held');
    Object.assign(native, failure);
    await doc.saveActiveDocument();
    expect(consoleError).toHaveBeenCalledWith('Save failed:', error);
    expect(status()).toBe('保存失败');
    expect(useAppStore.getState().activeFile).toBe(name);
    expect(Object.keys(useAppStore.getState().unsavedFiles)).toEqual([name]);
    expect(doc.savedTexts.get(name)).toBe('held');
  });
});

describe('saving only the document the text was loaded from', () => {
  // Each leaves the store's active path and the loaded document apart.
  it.each<[string, () => void]>([
    ['while a load is under way', () => doc.setDocumentPath(null)],
    ['after a failed load', () => (doc.setDocumentPath(null), doc.setDocumentText(''))],
    ['on a PDF tab', () => (useAppStore.getState().openFile('/notes/book.pdf'), doc.setDocumentPath(null))],
    ['on a .docx tab', () => (useAppStore.getState().openFile('/notes/r.docx'), doc.setDocumentPath(null))],
    ['after the tab changed, before the next load', () => useAppStore.getState().openFile('/notes/b.md')],
  ])('writes and shows nothing %s', async (_case, situation) => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    situation();
    statusElement().textContent = 'earlier message';
    await doc.saveActiveDocument();
    await doc.autoSaveActiveDocument();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(invoke).not.toHaveBeenCalled();
    expect(status()).toBe('earlier message');
  });

  it('holds nothing for an untitled document that is no longer untitled', async () => {
    const name = newUntitled('draft');
    useAppStore.setState({ unsavedFiles: {} });
    await doc.autoSaveActiveDocument();
    await doc.saveActiveDocument();
    expect(invoke).not.toHaveBeenCalled();
    expect(doc.savedTexts.has(name)).toBe(false);
  });
});

describe('flushPendingSave', () => {
  it('writes a changed named document at once, though another tab is active already', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    useAppStore.getState().openFile('/notes/b.md');
    await doc.flushPendingSave();
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'v1' }]);
    expect(status()).toBe('已自动保存 09:05:03');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toHaveLength(1);
  });

  it('holds the text of an untitled document that is still open', async () => {
    const name = newUntitled();
    edit('draft');
    useAppStore.getState().openFile('/notes/b.md');
    await doc.flushPendingSave();
    expect(doc.savedTexts.get(name)).toBe('draft');
    expect(invoke).not.toHaveBeenCalled();
  });

  it.each<[string, (name: string) => void]>([
    ['closed', (name) => useAppStore.getState().closeFile(name)],
    ['saved under a file name', (name) => useAppStore.getState().renameFile(name, '/notes/saved.md')],
  ])('leaves an untitled document alone once it was %s', async (_case, leave) => {
    const name = newUntitled();
    edit('draft');
    leave(name);
    await doc.flushPendingSave();
    expect(invoke).not.toHaveBeenCalled();
    expect(doc.savedTexts.has(name)).toBe(false);
    expect(doc.savedTexts.has('/notes/saved.md')).toBe(false);
  });

  it('does nothing when the text is what the file holds', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    edit('v0');
    await doc.flushPendingSave();
    expect(invoke).not.toHaveBeenCalled();
    expect(doc.heldEdits.size).toBe(0);
  });

  it("takes the editor's unreported change first", async () => {
    openDocument('/notes/a.md', 'v0');
    doc.setEditorBinding({ flushChanges: () => edit('last keystroke'), undo: () => {}, redo: () => {} });
    await doc.flushPendingSave();
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'last keystroke' }]);
  });
});

describe('untitled texts', () => {
  it('start empty for a new document that reuses a closed name', async () => {
    const name = newUntitled();
    edit('cached text');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(doc.savedTexts.get(name)).toBe('cached text');
    useAppStore.getState().closeFile(name);
    useAppStore.getState().newFile();
    expect(useAppStore.getState().activeFile).toBe(name);
    expect(doc.savedTexts.has(name)).toBe(false);
  });

  it('keep named entries when a tab closes', () => {
    openDocument('/notes/a.md', 'v0');
    useAppStore.getState().closeFile('/notes/a.md');
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v0');
  });

  it.each<[string, Record<string, string>, boolean]>([
    ['未保存文档1.md', { '未保存文档1.md': 'ignored' }, true],
    ['未保存文档1.md', {}, false],
    ['/notes/a.md', { '未保存文档1.md': '' }, false],
    ['constructor', {}, false],
  ])('isUntitled(%s) with %j: %s', (path, unsavedFiles, expected) => {
    useAppStore.setState({ unsavedFiles });
    expect(doc.isUntitled(path)).toBe(expected);
  });
});

describe('encoding after a write', () => {
  it.each<[string, () => Promise<void>, string | null, string]>([
    ['a manual save', () => doc.saveActiveDocument(), null, 'UTF-8'],
    ['an auto save', () => doc.autoSaveActiveDocument(), null, 'UTF-8'],
    ['a failed manual save', () => doc.saveActiveDocument(), 'Disk full', 'GBK'],
    ['a failed auto save', () => doc.autoSaveActiveDocument(), 'Disk full', 'GBK'],
  ])('%s leaves a GBK document as %s', async (_case, save, writeError, encoding) => {
    openDocument('/notes/gbk.md', '旧');
    useAppStore.getState().setFileEncoding('/notes/gbk.md', 'GBK');
    edit('新');
    native.writeError = writeError;
    await save();
    expect(useAppStore.getState().fileEncodings['/notes/gbk.md']).toBe(encoding);
  });
});

describe('markClean', () => {
  it('records under the path of the latest render, and nowhere without one', () => {
    host.result.current.markClean('nothing active');
    expect([...doc.savedTexts]).toEqual([]);
    host.rerender({ path: '/notes/a.md' });
    host.result.current.markClean('loaded');
    expect([...doc.savedTexts]).toEqual([['/notes/a.md', 'loaded']]);
  });
});

describe('editor binding', () => {
  it('is cleared only by the editor that registered it', () => {
    const first = { flushChanges: vi.fn(), undo: vi.fn(), redo: vi.fn() };
    const second = { flushChanges: vi.fn(), undo: vi.fn(), redo: vi.fn() };
    doc.setEditorBinding(first);
    doc.setEditorBinding(second);
    doc.clearEditorBinding(first);
    expect(doc.getEditorBinding()).toBe(second);
    doc.flushEditorChanges();
    expect(second.flushChanges).toHaveBeenCalledOnce();
    doc.clearEditorBinding(second);
    expect(doc.getEditorBinding()).toBeNull();
    expect(() => doc.flushEditorChanges()).not.toThrow();
  });
});

describe('status writers', () => {
  it('write the counts and the encoding', () => {
    doc.setDocumentStats(12, 3456);
    doc.setEncodingStatus('GBK');
    expect(document.getElementById('stats-lines')!.textContent).toBe('12 行');
    expect(document.getElementById('stats-words')!.textContent).toBe('3456 字符');
    expect(document.getElementById('stats-encoding')!.textContent).toBe('GBK');
  });

  it('do nothing without the status bar', async () => {
    document.body.innerHTML = '';
    expect(() => {
      doc.setSaveStatus('已缓存 09:05:03', 'text-green-500');
      doc.setDocumentStats(1, 1);
      doc.setEncodingStatus('UTF-8');
    }).not.toThrow();
    await vi.advanceTimersByTimeAsync(50);
  });

  it('restart the animation for every message and skip a bar that went away', async () => {
    doc.setSaveStatus('first', 'text-green-500');
    await vi.advanceTimersByTimeAsync(50);
    expect(statusElement().className).toBe('text-green-500 save-status-animate');
    doc.setSaveStatus('second', 'text-red-500');
    expect(statusElement().getAttribute('class')).toBeNull();
    const element = statusElement();
    element.remove();
    await vi.advanceTimersByTimeAsync(50);
    expect(element.getAttribute('class')).toBeNull();
  });

  it("show the shown document's own save message, never another document's", async () => {
    openDocument('/notes/a.md', 'a');
    await doc.saveActiveDocument();
    expect(status()).toBe('已手动保存 09:05:03');
    openDocument('/notes/b.md', 'b');
    expect(status()).toBe('');
    native.writeError = 'IO error: Operation not permitted';
    await doc.saveActiveDocument();
    expect(status()).toBe('保存失败');
    native.writeError = null;
    // The edit held for b, written while a is shown, leaves a's message.
    doc.heldEdits.set('/notes/b.md', 'b edited');
    openDocument('/notes/a.md', 'a');
    expect(status()).toBe('已手动保存 09:05:03');
    vi.setSystemTime(new Date(2024, 0, 2, 9, 6, 0));
    await doc.unsavedOnTabClose('/notes/b.md');
    expect(native.disk.get('/notes/b.md')).toBe('b edited');
    expect(status()).toBe('已手动保存 09:05:03');
    openDocument('/notes/b.md', 'b edited');
    expect(status()).toBe('已自动保存 09:06:00');
  });

  it.each([
    [new Date(2024, 0, 2, 0, 0, 5), '00:00:05'],
    [new Date(2024, 0, 2, 23, 59, 59), '23:59:59'],
  ])('show the time %s as %s', async (now, time) => {
    vi.setSystemTime(now);
    newUntitled();
    await doc.autoSaveActiveDocument();
    expect(status()).toBe(`已缓存 ${time}`);
  });
});

describe('line endings', () => {
  const path = '/notes/doc.md';
  // [case, the file as read, the text and counts the editors get, the text
  // after an edit at the end, the file a save writes]
  it.each<[string, string, string, { lines: number; chars: number }, string, string]>([
    ['LF', 'a\nb\n', 'a\nb\n', { lines: 2, chars: 3 }, 'a\nb\nc\n', 'a\nb\nc\n'],
    ['CRLF', 'a\r\nb\r\n', 'a\nb\n', { lines: 2, chars: 3 }, 'a\nb\nc\n', 'a\r\nb\r\nc\r\n'],
    ['mixed, CRLF first', 'a\r\nb\nc', 'a\nb\nc', { lines: 3, chars: 5 }, 'a\nb\nc\nd', 'a\r\nb\r\nc\r\nd'],
    ['mixed, LF first', 'a\nb\r\nc', 'a\nb\nc', { lines: 3, chars: 5 }, 'a\nb\nc\nd', 'a\nb\nc\nd'],
    ['no line ending', 'abc', 'abc', { lines: 1, chars: 3 }, 'abc\nd', 'abc\nd'],
    ['lone CR', 'a\rb\r', 'a\nb\n', { lines: 2, chars: 3 }, 'a\nb\nc\n', 'a\rb\rc\r'],
    [
      'front matter with CRLF',
      '---\r\ntitle: T\r\n---\r\n\r\n# H\r\n',
      '---\ntitle: T\n---\n\n# H\n',
      { lines: 5, chars: 21 },
      '---\ntitle: T\n---\n\n# H\n\nmore\n',
      '---\r\ntitle: T\r\n---\r\n\r\n# H\r\n\r\nmore\r\n',
    ],
  ])('%s: load, edit and save', async (_case, read, shown, counts, edited, written) => {
    const text = openRead(path, read);
    expect(text).toBe(shown);
    expect(countText(text)).toEqual(counts);
    edit(edited);
    await doc.saveActiveDocument();
    expect(writes()).toEqual([{ path, content: written }]);
    // Read back, the written file gives the editors the edited text again.
    expect(doc.textFromDisk(path, written)).toBe(edited);
    expect(doc.savedTexts.get(path)).toBe(edited);
  });

  it('an auto save writes the form read as well', async () => {
    openRead(path, 'a\r\n');
    edit('a\nb\n');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toEqual([{ path, content: 'a\r\nb\r\n' }]);
  });

  it('an untitled document is written with "\\n", also over a file once read with CRLF', async () => {
    doc.textFromDisk(path, 'old\r\n');
    newUntitled();
    edit('a\nb\n');
    native.chosenPath = path;
    await doc.saveActiveDocument();
    expect(writes()).toEqual([{ path, content: 'a\nb\n' }]);
  });
});

describe('unsaved edits', () => {
  it.each<[string, () => void, boolean]>([
    ['nothing loaded', () => {}, false],
    ['a named document as loaded', () => openDocument('/notes/a.md', 'v0'), false],
    ['a named document edited', () => (openDocument('/notes/a.md', 'v0'), edit('v1')), true],
    ['a named document edited back', () => (openDocument('/notes/a.md', 'v0'), edit('v1'), edit('v0')), false],
    [
      'an edit the editor has not reported yet',
      () => {
        openDocument('/notes/a.md', 'v0');
        doc.setEditorBinding({ flushChanges: () => edit('v1'), undo() {}, redo() {} });
      },
      true,
    ],
    ['an untitled document', () => newUntitled('held'), true],
  ])('%s: %s', (_case, arrange, expected) => {
    arrange();
    expect(doc.hasUnsavedEdits()).toBe(expected);
  });

  it('a pending auto save can be cancelled and tells whether there was one', async () => {
    openDocument('/notes/a.md', 'v0');
    expect(doc.cancelPendingSave()).toBe(false);
    edit('v1');
    expect(doc.cancelPendingSave()).toBe(true);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toEqual([]);
  });

  it('the loaded encoding follows the load and then the write', async () => {
    expect(doc.loadedEncoding()).toBeNull();
    useAppStore.getState().openFile('/notes/gbk.md');
    host.rerender({ path: '/notes/gbk.md' });
    doc.setDocumentPath('/notes/gbk.md', 'GBK');
    doc.setDocumentText('旧');
    expect(doc.loadedEncoding()).toBe('GBK');
    edit('新');
    await doc.saveActiveDocument();
    expect(doc.loadedEncoding()).toBe('UTF-8');
  });
});

describe('records of paths renamed or deleted on disk', () => {
  const seed = () => {
    doc.savedTexts.set('/n/dir/a.md', 'a');
    doc.savedTexts.set('/n/dir/sub/b.md', 'b');
    doc.savedTexts.set('/n/dirt.md', 'c');
    doc.textFromDisk('/n/dir/a.md', 'a\r\n');
    doc.textFromDisk('/n/dirt.md', 'c\r\n');
  };
  const form = (path: string) => doc.textForDisk(path, 'x\n');

  it('a rename moves every record at or under the path, and only those', () => {
    seed();
    // Left by a file that was at the new path once.
    doc.savedTexts.set('/n/box/gone.md', 'gone');
    doc.textFromDisk('/n/box/a.md', 'gone\r\n');
    doc.movePathRecords('/n/dir', '/n/box');
    expect([...doc.savedTexts].sort()).toEqual([
      ['/n/box/a.md', 'a'],
      ['/n/box/sub/b.md', 'b'],
      ['/n/dirt.md', 'c'],
    ]);
    expect([form('/n/box/a.md'), form('/n/dir/a.md'), form('/n/dirt.md')]).toEqual(['x\r\n', 'x\n', 'x\r\n']);
    doc.textFromDisk('/n/box/a.md', 'lf\n');
    doc.movePathRecords('/n/box', '/n/dir');
    doc.textFromDisk('/n/box/a.md', 'crlf\r\n');
    doc.movePathRecords('/n/dir', '/n/box');
    expect(form('/n/box/a.md')).toBe('x\n');
  });

  it('a deletion drops every record at or under the path, and only those', () => {
    seed();
    const name = newUntitled('held');
    doc.dropPathRecords('/n/dir');
    doc.dropPathRecords(name);
    expect([...doc.savedTexts].sort()).toEqual([
      ['/n/dirt.md', 'c'],
      [name, 'held'],
    ]);
    expect([form('/n/dir/a.md'), form('/n/dirt.md')]).toEqual(['x\n', 'x\r\n']);
  });

  it('the loaded document renamed with an edit pending is saved under its new path only', async () => {
    openRead('/n/dir/a.md', 'v0\r\n');
    edit('v1\n');
    native.disk.set('/n/box/a.md', 'v0\r\n');
    native.disk.delete('/n/dir/a.md');
    doc.movePathRecords('/n/dir', '/n/box');
    useAppStore.getState().movePath('/n/dir', '/n/box');
    expect(doc.loadedDocumentPath()).toBe('/n/box/a.md');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(writes()).toEqual([{ path: '/n/box/a.md', content: 'v1\r\n' }]);
  });

  it('the loaded document deleted with an edit pending is never written', async () => {
    openDocument('/n/dir/a.md', 'v0');
    edit('v1');
    doc.dropPathRecords('/n/dir/a.md');
    useAppStore.getState().closePath('/n/dir/a.md');
    await doc.flushPendingSave();
    await vi.advanceTimersByTimeAsync(10_000);
    await doc.saveActiveDocument();
    expect(writes()).toEqual([]);
    expect(doc.loadedDocumentPath()).toBeNull();
  });
});

describe('records of closed documents', () => {
  const form = (path: string) => doc.textForDisk(path, 'x\n');
  const recorded = (path: string) => [doc.savedTexts.has(path), form(path)];
  // Every save queued before has ended, and the records of closed tabs with it.
  const settled = () => vi.advanceTimersByTimeAsync(0);

  // The host moving from the document of `from` to that of `to`.
  function switchTo(from: string, to: string, read: string): void {
    useAppStore.getState().openFile(to);
    void doc.flushPendingSave();
    expect(doc.loadedDocumentPath()).toBe(from);
    openRead(to, read);
  }

  it('go with the tab, while those of open tabs and untitled texts stay', async () => {
    openRead('/n/a.md', 'a\r\n');
    switchTo('/n/a.md', '/n/b.md', 'b\r\n');
    const name = newUntitled('kept');
    useAppStore.getState().openFile('/n/b.md');
    openRead('/n/b.md', 'b\r\n');
    useAppStore.getState().closeFile('/n/a.md');
    await settled();
    expect(recorded('/n/a.md')).toEqual([false, 'x\n']);
    expect(recorded('/n/b.md')).toEqual([true, 'x\r\n']);
    expect(doc.savedTexts.get(name)).toBe('kept');
  });

  it('of the loaded document stay until another load takes its place, so closing asks nothing', async () => {
    openRead('/n/a.md', 'a\r\n');
    useAppStore.getState().closeFile('/n/a.md');
    await settled();
    expect(recorded('/n/a.md')).toEqual([true, 'x\r\n']);
    expect(doc.unsavedDocuments()).toEqual([]);
    doc.setDocumentPath(null);
    await settled();
    expect(recorded('/n/a.md')).toEqual([false, 'x\n']);
  });

  it('stay while the closed document holds an edit not on disk, which is written in its own form', async () => {
    useAppStore.getState().setAutoSave(false);
    openRead('/n/a.md', 'a\r\n');
    edit('a\nb\n');
    switchTo('/n/a.md', '/n/b.md', 'b\n');
    useAppStore.getState().closeFile('/n/a.md');
    await settled();
    expect(doc.heldEdits.get('/n/a.md')).toBe('a\nb\n');
    expect(await doc.saveForClose({ path: '/n/a.md', untitled: false })).toBe('/n/a.md');
    expect(writes()).toEqual([{ path: '/n/a.md', content: 'a\r\nb\r\n' }]);
  });

  it('stay for a save still running as the tab closes, and go after it', async () => {
    openRead('/n/a.md', 'a\r\n');
    let finishWrite = () => {};
    invoke.mockImplementation((cmd, args) =>
      cmd === 'write_file' ? new Promise((resolve) => (finishWrite = () => resolve(answer(cmd, args)))) : answer(cmd, args),
    );
    edit('a\nb\n');
    switchTo('/n/a.md', '/n/b.md', 'b\n');
    useAppStore.getState().closeFile('/n/a.md');
    await settled();
    finishWrite();
    await settled();
    expect(native.disk.get('/n/a.md')).toBe('a\r\nb\r\n');
    expect(recorded('/n/a.md')).toEqual([false, 'x\n']);
  });

  it('stay when the document is open again before they would go', async () => {
    openRead('/n/a.md', 'a\r\n');
    switchTo('/n/a.md', '/n/b.md', 'b\n');
    useAppStore.getState().closeFile('/n/a.md');
    useAppStore.getState().openFile('/n/a.md');
    await settled();
    expect(recorded('/n/a.md')).toEqual([true, 'x\r\n']);
  });
});

describe('memory after closing a large document or the last tab', () => {
  const large = 'x'.repeat(largeTextSize);
  let postMessage: MockInstance<(deep: boolean) => Promise<boolean>>;

  beforeEach(() => {
    postMessage = vi.fn(async () => true);
    Object.assign(window, { webkit: { messageHandlers: { norvaneMemory: { postMessage } } } });
  });
  afterEach(() => Reflect.deleteProperty(window, 'webkit'));

  const closeOne = (path: string) => useAppStore.getState().closeFile(path);
  const closeFolder = () => useAppStore.getState().closePath('/n');
  const asked = () => postMessage.mock.calls.map(([deep]) => deep);

  const almostLarge = 'x'.repeat(largeTextSize - 1);

  // What is asked a moment after the closing, and then once the window has
  // stayed without a document: false a release, true a deep one.
  it.each([
    ['a large document', { '/n/a.md': large, '/o/c.md': 'c' }, () => closeOne('/n/a.md'), [false], [false]],
    ['a small document, another left', { '/n/a.md': almostLarge, '/o/c.md': 'c' }, () => closeOne('/n/a.md'), [], []],
    ['the last tab, small', { '/n/a.md': 'a' }, () => closeOne('/n/a.md'), [false], [false, true]],
    ['two large documents at once', { '/n/a.md': large, '/n/b.md': large, '/o/c.md': 'c' }, closeFolder, [false], [false]],
    ['one large among small ones', { '/n/a.md': 'a', '/n/b.md': large, '/o/c.md': 'c' }, closeFolder, [false], [false]],
    ['small ones at once, another left', { '/n/a.md': 'a', '/n/b.md': 'b', '/o/c.md': 'c' }, closeFolder, [], []],
    ['small ones at once, none left', { '/n/a.md': 'a', '/n/b.md': 'b' }, closeFolder, [false], [false, true]],
    ['the other, small tab', { '/n/a.md': large, '/n/b.md': 'b' }, () => closeOne('/n/b.md'), [], []],
  ])('closing %s asks for one release a moment later, or none, and a deep one once idle', async (_, files, close, soon, idle) => {
    for (const [path, text] of Object.entries(files)) openRead(path, text);
    close();
    await vi.advanceTimersByTimeAsync(releaseDelayMs - 1);
    expect(postMessage).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(asked()).toEqual(soon);
    await vi.advanceTimersByTimeAsync(idleReleaseDelayMs - releaseDelayMs - 1);
    expect(asked()).toEqual(soon);
    await vi.advanceTimersByTimeAsync(1);
    expect(asked()).toEqual(idle);
  });

  it('asks for no deep release once a document opens before it is due', async () => {
    openRead('/n/a.md', large);
    closeOne('/n/a.md');
    await vi.advanceTimersByTimeAsync(idleReleaseDelayMs - 1);
    openRead('/n/b.md', 'b');
    await vi.advanceTimersByTimeAsync(idleReleaseDelayMs);
    expect(asked()).toEqual([false]);
    closeOne('/n/b.md');
    await vi.advanceTimersByTimeAsync(idleReleaseDelayMs);
    expect(asked()).toEqual([false, false, true]);
  });

  it('counts an edit not on disk as the closed text', async () => {
    useAppStore.getState().setAutoSave(false);
    openRead('/n/a.md', 'a');
    edit(large);
    useAppStore.getState().openFile('/n/b.md');
    void doc.flushPendingSave();
    openRead('/n/b.md', 'b');
    closeOne('/n/a.md');
    await vi.advanceTimersByTimeAsync(releaseDelayMs);
    expect(postMessage).toHaveBeenCalledTimes(1);
  });

  it('asks again for a later closing, and nothing outside the shell', async () => {
    openRead('/n/a.md', large);
    openRead('/n/b.md', large);
    closeOne('/n/a.md');
    await vi.advanceTimersByTimeAsync(releaseDelayMs);
    closeOne('/n/b.md');
    await vi.advanceTimersByTimeAsync(releaseDelayMs);
    expect(postMessage).toHaveBeenCalledTimes(2);
    Reflect.deleteProperty(window, 'webkit');
    openRead('/n/c.md', large);
    closeOne('/n/c.md');
    await vi.advanceTimersByTimeAsync(idleReleaseDelayMs);
    expect(postMessage).toHaveBeenCalledTimes(2);
  });
});

describe('a failed save', () => {
  it('tells the reason at every manual save and keeps the text for the next one', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    native.writeError = 'Operation not permitted: /notes/a.md';
    for (const _ of [1, 2]) {
      useToastStore.getState().dismissToast();
      await doc.saveActiveDocument();
      expect(status()).toBe('保存失败');
      expect(toast()).toMatchObject({ kind: 'error', text: '无法保存“a.md”：Operation not permitted: /notes/a.md' });
    }
    expect(doc.getDocumentText()).toBe('v1');
    native.writeError = null;
    await doc.saveActiveDocument();
    expect(native.disk.get('/notes/a.md')).toBe('v1');
    expect(status()).toBe('已手动保存 09:05:03');
  });

  it('tells a failing auto save once per document until one of its saves succeeds', async () => {
    useAppStore.setState({ locale: 'en' });
    openDocument('/notes/a.md', 'v0');
    native.writeError = 'Disk full';
    const shownToasts: string[] = [];
    useToastStore.subscribe((state) => state.toast && shownToasts.push(state.toast.text));
    edit('v1');
    await vi.advanceTimersByTimeAsync(10_000);
    edit('v2');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(shownToasts).toEqual(['Could not save "a.md": Disk full']);
    openDocument('/notes/b.md', 'b0');
    edit('b1');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(shownToasts).toHaveLength(2);
    native.writeError = null;
    edit('b2');
    await vi.advanceTimersByTimeAsync(10_000);
    native.writeError = 'Disk full';
    edit('b3');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(shownToasts).toEqual([
      'Could not save "a.md": Disk full',
      'Could not save "b.md": Disk full',
      'Could not save "b.md": Disk full',
    ]);
  });

  it('holds the edit of a document left while its save fails, and shows nothing lost on return', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    native.writeError = 'Read-only file system';
    useAppStore.getState().openFile('/notes/b.md');
    await doc.flushPendingSave();
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'v1' }]);
    expect(doc.heldEdits.get('/notes/a.md')).toBe('v1');
    expect(toast()?.text).toBe('无法保存“a.md”：Read-only file system');
    expect(doc.takeHeldEdit('/notes/a.md')).toBe('v1');
    expect(doc.heldEdits.has('/notes/a.md')).toBe(false);
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v0');
  });

  it('writes the held edit when leaving the document again, then holds nothing', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    native.writeError = 'Read-only file system';
    await doc.flushPendingSave();
    native.writeError = null;
    // Shown again as the host shows a held edit: its saved text stays.
    doc.setDocumentPath('/notes/a.md');
    doc.setDocumentText(doc.takeHeldEdit('/notes/a.md')!);
    await doc.flushPendingSave();
    expect(native.disk.get('/notes/a.md')).toBe('v1');
    expect(doc.heldEdits.size).toBe(0);
  });

  it('drops nothing when a held edit is shown again before its write fails', async () => {
    openDocument('/notes/a.md', 'v0');
    let failWrite = () => {};
    invoke.mockImplementation((cmd, args) =>
      cmd === 'write_file' ? new Promise((_resolve, reject) => (failWrite = () => reject('Disk full'))) : answer(cmd, args),
    );
    edit('v1');
    const leaving = doc.flushPendingSave();
    expect(doc.takeHeldEdit('/notes/a.md')).toBe('v1');
    await vi.advanceTimersByTimeAsync(0);
    failWrite();
    await leaving;
    expect(doc.heldEdits.size).toBe(0);
    expect(doc.savedTexts.get('/notes/a.md')).toBe('v0');
  });
});

describe('a file changed by another program', () => {
  const path = '/notes/a.md';
  const changedOnDisk = () => native.disk.set(path, 'theirs');

  it('is read once and written without a question while it is unchanged', async () => {
    openDocument(path, 'v0');
    edit('v1');
    await doc.saveActiveDocument();
    expect(reads()).toEqual([{ path, encoding: null }]);
    expect(questions()).toEqual([]);
    expect(native.disk.get(path)).toBe('v1');
  });

  it.each<[string, number | null, string, string]>([
    ['overwrite', 0, 'mine', 'mine'],
    ['reload', 1, 'theirs', 'theirs'],
    ['cancel', 2, 'theirs', 'v0'],
    ['dismissed', null, 'theirs', 'v0'],
  ])('manual save, answered %s', async (_case, button, onDisk, recorded) => {
    openDocument(path, 'v0');
    edit('mine');
    changedOnDisk();
    const reloads: unknown[] = [];
    const listener = (event: Event) => reloads.push((event as CustomEvent).detail);
    window.addEventListener('document:reload', listener);
    native.answers = [button];
    await doc.saveActiveDocument();
    window.removeEventListener('document:reload', listener);
    expect(questions()).toEqual([
      {
        message: '“a.md”已被其他程序修改。要用你的版本覆盖它，还是重新载入并放弃你的修改？',
        buttons: ['覆盖(_O)', '重新载入(_R)', '取消(_C)'],
      },
    ]);
    expect(native.disk.get(path)).toBe(onDisk);
    expect(doc.savedTexts.get(path)).toBe(recorded);
    expect(reloads).toEqual(button === 1 ? [{ path }] : []);
  });

  it('asks again at the next manual save after a cancel, but an auto save asks once per change', async () => {
    openDocument(path, 'v0');
    edit('mine');
    changedOnDisk();
    native.answers = [2];
    await doc.saveActiveDocument();
    edit('mine, more');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(questions()).toHaveLength(1);
    native.answers = [2];
    await doc.saveActiveDocument();
    expect(questions()).toHaveLength(2);
    native.disk.set(path, 'theirs, changed again');
    native.answers = [2];
    edit('mine, even more');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(questions()).toHaveLength(3);
    expect(writes()).toEqual([]);
    expect(doc.getDocumentText()).toBe('mine, even more');
  });

  it('asks whether to write a removed file again', async () => {
    openDocument(path, 'v0');
    edit('mine');
    native.disk.delete(path);
    native.answers = [1, 0];
    await doc.saveActiveDocument();
    expect(native.disk.has(path)).toBe(false);
    await doc.saveActiveDocument();
    expect(native.disk.get(path)).toBe('mine');
    expect(questions().map(({ buttons }) => buttons)).toEqual([
      ['保存(_S)', '取消(_C)'],
      ['保存(_S)', '取消(_C)'],
    ]);
  });

  // The look at the file finds it unchanged; another program writes it or
  // removes it right before the write, which the core refuses: the user is
  // asked about what is there now, and an overwrite is again a write over
  // exactly that (a removed file: over whatever is there).
  it.each<[string, () => void, number, string | undefined, string, (string | undefined)[]]>([
    ['changed, overwrite', changedOnDisk, 0, 'mine', 'mine', ['v0', 'theirs']],
    ['changed, reload', changedOnDisk, 1, 'theirs', 'theirs', ['v0']],
    ['changed, cancel', changedOnDisk, 2, 'theirs', 'v0', ['v0']],
    ['removed, save', () => native.disk.delete(path), 0, 'mine', 'mine', ['v0', undefined]],
    ['removed, cancel', () => native.disk.delete(path), 1, undefined, 'v0', ['v0']],
  ])('is asked about when it changes right before the write: %s', async (_case, change, button, onDisk, recorded, digestsOf) => {
    openDocument(path, 'v0');
    edit('mine');
    native.beforeWrites = [change];
    native.answers = [button];
    await doc.saveActiveDocument();
    expect(questions()).toHaveLength(1);
    expect(native.disk.get(path)).toBe(onDisk);
    expect(doc.savedTexts.get(path)).toBe(recorded);
    expect(sentDigests()).toEqual(digestsOf.map((text) => (text === undefined ? undefined : contentDigest(text))));
    expect(status()).toBe(onDisk === 'mine' ? '已手动保存 09:05:03' : '');
  });

  it('that keeps changing under the write is a failed save after one question', async () => {
    openDocument(path, 'v0');
    edit('mine');
    native.beforeWrites = [changedOnDisk, () => native.disk.set(path, 'theirs again')];
    native.answers = [0];
    await doc.saveActiveDocument();
    expect(questions()).toHaveLength(1);
    expect(writes()).toHaveLength(2);
    expect(native.disk.get(path)).toBe('theirs again');
    expect(status()).toBe('保存失败');
    expect(toast()?.text).toBe(`无法保存“a.md”：${changedError}`);
    expect(doc.getDocumentText()).toBe('mine');
  });

  it('asks an auto save once about a change right before its write', async () => {
    openDocument(path, 'v0');
    edit('mine');
    native.beforeWrites = [changedOnDisk];
    native.answers = [2];
    await vi.advanceTimersByTimeAsync(10_000);
    edit('mine, more');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(questions()).toHaveLength(1);
    expect(writes()).toHaveLength(1);
    expect(native.disk.get(path)).toBe('theirs');
  });

  it('asks about a document left for another one, and reload drops its held edit', async () => {
    openDocument(path, 'v0');
    edit('mine');
    changedOnDisk();
    native.answers = [1];
    useAppStore.getState().openFile('/notes/b.md');
    await doc.flushPendingSave();
    expect(questions()).toHaveLength(1);
    expect(doc.heldEdits.has(path)).toBe(false);
    expect(doc.savedTexts.get(path)).toBe('theirs');
    expect(writes()).toEqual([]);
  });
});

describe('a file whose bytes are unchanged', () => {
  const path = '/notes/gbk.md';

  // The user picked another encoding: the same bytes read again give another
  // text, here one with bytes lost. Nothing else touched the file.
  it('is no change by another program when read again in another encoding', async () => {
    openDocument(path, 'GBK text');
    const reread = '\uFFFD\uFFFD text';
    doc.recordRead(path, readOfDisk(path, true));
    doc.setDocumentText(reread);
    host.result.current.markClean(reread);
    edit(`${reread}!`);
    native.answers = [0];
    await doc.saveActiveDocument();
    expect(questions().map(({ message }) => message)).toEqual([
      '“gbk.md”读取时有无法解码的字节，显示为 �。保存会用 � 永久替换这些字节，原来的内容将无法恢复。仍要保存吗？',
    ]);
    expect(native.disk.get(path)).toBe(`${reread}!`);
  });
});

describe('a file that can no longer be read', () => {
  const path = '/notes/a.md';
  const refused = () => native.unreadable.set(path, `IO error: Not a text document: ${path}`);

  it.each<[string, number | null, string]>([
    ['overwrite', 0, 'mine'],
    ['cancel', 1, 'v0'],
    ['dismissed', null, 'v0'],
  ])('is written over only when the user agrees: %s', async (_case, button, written) => {
    openDocument(path, 'v0');
    edit('mine');
    refused();
    native.answers = [button];
    await doc.saveActiveDocument();
    expect(questions()).toEqual([
      { message: '“a.md”已无法读取：“a.md”不是文本文档。要用你的版本覆盖它吗？', buttons: ['覆盖(_O)', '取消(_C)'] },
    ]);
    expect(native.disk.get(path)).toBe(written);
  });

  it('is asked about once by auto save', async () => {
    openDocument(path, 'v0');
    refused();
    native.answers = [1];
    edit('mine');
    await vi.advanceTimersByTimeAsync(10_000);
    edit('mine, more');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(questions()).toHaveLength(1);
    expect(writes()).toEqual([]);
  });
});

describe('auto-save settings', () => {
  it('write nothing while auto save is off, and hold the edit of a document left', async () => {
    useAppStore.getState().setAutoSave(false);
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(120_000);
    await doc.autoSaveActiveDocument();
    expect(invoke).not.toHaveBeenCalled();
    await doc.flushPendingSave();
    expect(invoke).not.toHaveBeenCalled();
    expect(doc.heldEdits.get('/notes/a.md')).toBe('v1');
  });

  it('hold an untitled text on leaving while auto save is off', async () => {
    useAppStore.getState().setAutoSave(false);
    const name = newUntitled();
    edit('draft');
    await doc.flushPendingSave();
    expect(doc.savedTexts.get(name)).toBe('draft');
  });

  it.each([5, 30, 60])('wait the chosen %i seconds after the last change', async (seconds) => {
    useAppStore.getState().setAutoSaveInterval(seconds);
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(seconds * 1000 - 1);
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'v1' }]);
  });

  it.each<[string, number, () => void, number | null]>([
    ['a shorter interval counts from the last change', 3_000, () => useAppStore.getState().setAutoSaveInterval(5), 2_000],
    ['an interval already past runs the save at once', 7_000, () => useAppStore.getState().setAutoSaveInterval(5), 0],
    ['a longer interval counts from the last change', 3_000, () => useAppStore.getState().setAutoSaveInterval(30), 27_000],
    ['switching auto save off cancels the waiting save', 3_000, () => useAppStore.getState().setAutoSave(false), null],
  ])('while a save waits: %s', async (_case, before, change, remaining) => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(before);
    change();
    if (remaining === null) {
      await vi.advanceTimersByTimeAsync(120_000);
      expect(writes()).toEqual([]);
      return;
    }
    if (remaining > 0) {
      await vi.advanceTimersByTimeAsync(remaining - 1);
      expect(writes()).toEqual([]);
    }
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toHaveLength(1);
  });

  it('switched on, start the wait for an edit not yet saved', async () => {
    useAppStore.getState().setAutoSave(false);
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(60_000);
    useAppStore.getState().setAutoSave(true);
    await vi.advanceTimersByTimeAsync(9_999);
    expect(writes()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(writes()).toEqual([{ path: '/notes/a.md', content: 'v1' }]);
  });
});

describe('closing the window', () => {
  const confirmClose = async () => (await import('../../ui/editor/document/closeQuestion')).confirmClose();

  // A named document left with an edit that could not be written, an
  // untitled one with text and one without, and the shown named document
  // with an edit that auto save (off) did not write.
  async function leaveUnsavedDocuments(): Promise<string> {
    openDocument('/notes/held.md', 'h0');
    edit('h1');
    native.writeError = 'Read-only file system';
    await doc.flushPendingSave();
    native.writeError = null;
    const drafted = newUntitled();
    edit('draft');
    await doc.flushPendingSave();
    newUntitled();
    await doc.flushPendingSave();
    useAppStore.getState().setAutoSave(false);
    openDocument('/notes/shown.md', 's0');
    edit('s1');
    return drafted;
  }

  it('closes without a question when every text is on disk', async () => {
    newUntitled();
    await doc.flushPendingSave();
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    expect(await confirmClose()).toBe(true);
    expect(native.disk.get('/notes/a.md')).toBe('v1');
    expect(questions()).toEqual([]);
  });

  it('names every document whose text would be lost in one question', async () => {
    const drafted = await leaveUnsavedDocuments();
    native.answers = [2];
    expect(await confirmClose()).toBe(false);
    expect(questions()).toEqual([
      {
        message: `以下文档有未保存的修改：\nheld.md\n${drafted}\nshown.md\n关闭前要保存吗？`,
        buttons: ['保存(_S)', '不保存(_N)', '取消(_C)'],
      },
    ]);
  });

  it.each<[string, number | null, boolean]>([
    ['cancel keeps the window', 2, false],
    ['Escape keeps the window', null, false],
    ["don't save closes it", 1, true],
  ])('%s and writes nothing', async (_case, button, closes) => {
    await leaveUnsavedDocuments();
    const writtenBefore = writes().length;
    native.answers = [button];
    expect(await confirmClose()).toBe(closes);
    expect(writes()).toHaveLength(writtenBefore);
    expect(dialogCalls()).toEqual([]);
    expect(doc.getDocumentText()).toBe('s1');
    expect(doc.heldEdits.get('/notes/held.md')).toBe('h1');
  });

  it('saves each document, the untitled one through the Save-As dialog, and closes', async () => {
    const drafted = await leaveUnsavedDocuments();
    native.answers = [0];
    native.chosenPath = '/notes/draft.md';
    expect(await confirmClose()).toBe(true);
    expect(native.disk.get('/notes/held.md')).toBe('h1');
    expect(native.disk.get('/notes/draft.md')).toBe('draft');
    expect(native.disk.get('/notes/shown.md')).toBe('s1');
    expect(useAppStore.getState().unsavedFiles).not.toHaveProperty(drafted);
    expect(doc.heldEdits.size).toBe(0);
  });

  it.each<[string, () => void, string | null]>([
    ['a write fails', () => (native.writeError = 'Disk full'), '无法保存“held.md”：Disk full'],
    ['the Save-As dialog is cancelled', () => (native.chosenPath = null), null],
  ])('stays open when %s', async (_case, failure, toastText) => {
    await leaveUnsavedDocuments();
    useToastStore.getState().dismissToast();
    native.answers = [0];
    native.chosenPath = '/notes/draft.md';
    failure();
    expect(await confirmClose()).toBe(false);
    expect(toast()?.text ?? null).toBe(toastText);
    expect(doc.getDocumentText()).toBe('s1');
  });

  it('saves the shown edit first, as leaving it would', async () => {
    openDocument('/notes/a.md', 'v0');
    doc.setEditorBinding({ flushChanges: () => edit('typed last'), undo: () => {}, redo: () => {} });
    expect(await confirmClose()).toBe(true);
    expect(native.disk.get('/notes/a.md')).toBe('typed last');
  });
});

describe('closing a tab', () => {
  const tabToClose = async (path: string) => (await import('../../ui/editor/document/closeQuestion')).tabToClose(path);
  const saveButtons = ['保存(_S)', '不保存(_N)', '取消(_C)'];

  it('closes a document whose text is on disk without a question, writing the last edit first', async () => {
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    expect(await tabToClose('/notes/a.md')).toBe('/notes/a.md');
    expect(native.disk.get('/notes/a.md')).toBe('v1');
    expect(questions()).toEqual([]);
  });

  it('closes an empty untitled document without a question', async () => {
    const name = newUntitled();
    expect(await tabToClose(name)).toBe(name);
    expect(questions()).toEqual([]);
  });

  it.each<[string, number | null]>([
    ['cancel', 2],
    ['Escape', null],
  ])('keeps an untitled document with text on %s', async (_case, button) => {
    const name = newUntitled();
    edit('draft');
    native.answers = [button];
    expect(await tabToClose(name)).toBeNull();
    expect(questions()).toEqual([{ message: `以下文档有未保存的修改：\n${name}\n关闭前要保存吗？`, buttons: saveButtons }]);
    expect(doc.getDocumentText()).toBe('draft');
    expect(doc.unsavedDocuments()).toEqual([{ path: name, untitled: true }]);
  });

  it('saves an untitled document under the name chosen, whose tab is the one to close', async () => {
    const name = newUntitled();
    edit('draft');
    native.answers = [0];
    native.chosenPath = '/notes/draft.md';
    expect(await tabToClose(name)).toBe('/notes/draft.md');
    expect(native.disk.get('/notes/draft.md')).toBe('draft');
    expect(useAppStore.getState().openFiles).toEqual(['/notes/draft.md']);
  });

  it("drops a named edit on don't save: nothing holds or writes it as the tab goes", async () => {
    useAppStore.getState().setAutoSave(false);
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    native.answers = [1];
    expect(await tabToClose('/notes/a.md')).toBe('/notes/a.md');
    useAppStore.getState().closeFile('/notes/a.md');
    await doc.flushPendingSave();
    expect(writes()).toEqual([]);
    expect(doc.heldEdits.size).toBe(0);
    expect(doc.unsavedDocuments()).toEqual([]);
  });

  it('keeps the held edit of a document left behind when its save fails again', async () => {
    openDocument('/notes/held.md', 'h0');
    edit('h1');
    native.writeError = 'Read-only file system';
    await doc.flushPendingSave();
    openDocument('/notes/other.md', 'o');
    native.answers = [0];
    expect(await tabToClose('/notes/held.md')).toBeNull();
    expect(doc.heldEdits.get('/notes/held.md')).toBe('h1');
    expect(toast()?.text).toBe('无法保存“held.md”：Read-only file system');
  });
});

describe('a document shown again from its kept editor', () => {
  const path = '/notes/a.md';
  const other = '/notes/b.md';

  it.each<[string, string, boolean, string, boolean]>([
    // case, file on disk, edit shown, recorded after, file's text taken
    ['unchanged on disk', 'v0', false, 'v0', false],
    ['changed on disk, no edit', 'theirs', false, 'theirs', true],
    ['changed on disk, with an edit', 'theirs', true, 'v0', false],
  ])('%s', async (_case, onDisk, edited, recorded, taken) => {
    openDocument(path, 'v0');
    if (edited) edit('mine');
    native.disk.set(path, onDisk);
    const reloads: unknown[] = [];
    const listener = (event: Event) => reloads.push((event as CustomEvent).detail);
    window.addEventListener('document:reload', listener);
    await doc.recheckShownDocument(path);
    window.removeEventListener('document:reload', listener);
    expect(reads()).toEqual([{ path, encoding: null }]);
    expect(doc.savedTexts.get(path)).toBe(recorded);
    expect(reloads).toEqual(taken ? [{ path }] : []);
    expect(doc.getDocumentText()).toBe(edited ? 'mine' : 'v0');
    expect(questions()).toEqual([]);
  });

  it('takes nothing for a document no longer shown, and nothing of a removed file', async () => {
    openDocument(path, 'v0');
    openDocument(other, 'b');
    native.disk.set(path, 'theirs');
    await doc.recheckShownDocument(path);
    expect(doc.savedTexts.get(path)).toBe('v0');
    native.disk.delete(other);
    await doc.recheckShownDocument(other);
    expect(doc.savedTexts.get(other)).toBe('b');
    expect(doc.loadedDocumentPath()).toBe(other);
  });
});

describe('a document the program rewrites while it is not shown', () => {
  const background = '/notes/b.md';
  const shownPath = '/notes/a.md';
  // A replace in every file, on disk and in the texts of the documents that
  // follow it.
  const replace = (what: string, by: string) =>
    doc.rewriteFiles(
      async () => {
        for (const [path, text] of native.disk) native.disk.set(path, text.replaceAll(what, by));
      },
      async (text) => text.replaceAll(what, by),
    );

  it('gives the editor that shows it next the texts before each change, once', async () => {
    openDocument(background, 'a fox');
    openDocument(shownPath, 'shown');
    await replace('fox', 'cat');
    expect(doc.heldEdits.has(background)).toBe(false);
    expect(doc.savedTexts.get(background)).toBe('a cat');
    await replace('cat', 'dog');
    expect(doc.takeUnshownChanges(background, 'a dog')).toEqual(['a fox', 'a cat']);
    expect(doc.takeUnshownChanges(background, 'a dog')).toBeUndefined();
  });

  it('follows an edit held for it, and gives nothing for a text the change did not make', async () => {
    openDocument(background, 'a fox');
    openDocument(shownPath, 'shown');
    doc.heldEdits.set(background, 'a fox, mine');
    await replace('fox', 'cat');
    expect(doc.heldEdits.get(background)).toBe('a cat, mine');
    expect(doc.takeUnshownChanges(background, 'a cat, mine')).toEqual(['a fox, mine']);
    await replace('cat', 'dog');
    expect(doc.takeUnshownChanges(background, 'read again later')).toBeUndefined();
  });

  it('records no step for the shown document, which takes the change itself', async () => {
    openDocument(shownPath, 'a fox');
    await replace('fox', 'cat');
    expect(doc.takeUnshownChanges(shownPath, 'a cat')).toBeUndefined();
  });
});

describe('a text read with undecodable bytes replaced', () => {
  const lossyQuestion = () => questions().filter(({ message }) => message.includes('�'));

  it('is written only when the user agrees, asked at every manual save', async () => {
    openDocument('/notes/gbk.md', '# \uFFFD\uFFFD');
    doc.recordRead('/notes/gbk.md', readOfDisk('/notes/gbk.md', true));
    native.disk.set('/notes/gbk.md', '# \uFFFD\uFFFD');
    const before = native.disk.get('/notes/gbk.md');
    edit('# \uFFFD\uFFFD!');
    native.answers = [1];
    await doc.saveActiveDocument();
    expect(lossyQuestion()).toHaveLength(1);
    expect(writes()).toEqual([]);
    expect(native.disk.get('/notes/gbk.md')).toBe(before);
    native.answers = [0];
    await doc.saveActiveDocument();
    expect(lossyQuestion()).toHaveLength(2);
    expect(native.disk.get('/notes/gbk.md')).toBe('# \uFFFD\uFFFD!');
    // Once written, the file holds what the editor holds: nothing more to lose.
    await doc.saveActiveDocument();
    expect(lossyQuestion()).toHaveLength(2);
  });

  it('is asked about once by auto save, which writes nothing while unanswered or declined', async () => {
    openDocument('/notes/gbk.md', 'x\uFFFD');
    doc.recordRead('/notes/gbk.md', readOfDisk('/notes/gbk.md', true));
    edit('x\uFFFD1');
    await vi.advanceTimersByTimeAsync(10_000);
    edit('x\uFFFD2');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(lossyQuestion()).toHaveLength(1);
    expect(writes()).toEqual([]);
  });

  it('is not asked about after a clean read of the same file', async () => {
    openDocument('/notes/a.md', 'v0');
    doc.recordRead('/notes/a.md', readOfDisk('/notes/a.md', true));
    doc.recordRead('/notes/a.md', readOfDisk('/notes/a.md'));
    edit('v1');
    await doc.saveActiveDocument();
    expect(lossyQuestion()).toEqual([]);
    expect(native.disk.get('/notes/a.md')).toBe('v1');
  });
});

describe('the journal of unsaved texts', () => {
  type Journal = typeof import('../../ui/editor/document/journal');
  let journal: Journal;
  const tabToClose = async (path: string) => (await import('../../ui/editor/document/closeQuestion')).tabToClose(path);
  const confirmClose = async () => (await import('../../ui/editor/document/closeQuestion')).confirmClose();

  // The page starts: it takes back what the journal holds, then journals.
  async function startPage(): Promise<void> {
    journal = await import('../../ui/editor/document/journal');
    await journal.startJournal();
  }

  const aMoment = () => vi.advanceTimersByTimeAsync(journal.journalDelay);

  // What the page does at a signal, its wait for keys on their way included.
  async function exitBySignal(): Promise<void> {
    const kept = journal.keepBeforeExit();
    await vi.advanceTimersByTimeAsync(journal.inputWaitMs);
    await kept;
  }

  it("keeps an edit a moment after it is typed, the editor's unreported one included", async () => {
    await startPage();
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await vi.advanceTimersByTimeAsync(journal.journalDelay - 1);
    expect(journaled()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(journaled()).toEqual([['/notes/a.md', false, 'v1']]);

    doc.setEditorBinding({ flushChanges: () => edit('typed just now'), undo: () => {}, redo: () => {} });
    doc.textsChanged();
    await aMoment();
    expect(journaled()).toEqual([['/notes/a.md', false, 'typed just now']]);
    expect(writes()).toEqual([]);
  });

  it.each<[string, () => Promise<unknown>]>([
    ['the auto save writes it', () => vi.advanceTimersByTimeAsync(10_000)],
    ['the user saves it', () => doc.saveActiveDocument()],
    ['the edit goes back to what the file holds', async () => edit('v0')],
    [
      'its tab closes without saving',
      async () => {
        native.answers = [1];
        useAppStore.getState().setAutoSave(false);
        await tabToClose('/notes/a.md');
        useAppStore.getState().closeFile('/notes/a.md');
      },
    ],
  ])('lets a named text go once %s', async (_case, leave) => {
    await startPage();
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await aMoment();
    expect(journaled()).toEqual([['/notes/a.md', false, 'v1']]);
    await leave();
    await aMoment();
    expect(journaled()).toEqual([]);
  });

  it('keeps an untitled text until it is saved under a file name', async () => {
    await startPage();
    const name = newUntitled();
    edit('draft');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(journaled()).toEqual([[name, true, 'draft']]);
    native.chosenPath = '/notes/draft.md';
    await doc.saveActiveDocument();
    await aMoment();
    expect(journaled()).toEqual([]);
  });

  it('tells once why a text cannot be kept, and keeps trying', async () => {
    await startPage();
    openDocument('/notes/a.md', 'v0');
    native.journalError = 'the recovery journal is full: it keeps at most 64 MiB of unsaved text';
    edit('v1');
    await aMoment();
    expect(toast()).toMatchObject({
      kind: 'warning',
      text: '“a.md”中未保存的文字无法留存以备恢复：the recovery journal is full: it keeps at most 64 MiB of unsaved text',
    });
    useToastStore.getState().dismissToast();
    edit('v2');
    await aMoment();
    expect(toast()).toBeNull();
    native.journalError = null;
    edit('v3');
    await aMoment();
    expect(journaled()).toEqual([['/notes/a.md', false, 'v3']]);
  });

  it("takes back what an earlier page kept, once, and writes it over its file only by the user's save", async () => {
    native.disk.set('/notes/a.md', 'on disk');
    for (const entry of [
      { key: '/notes/a.md', untitled: false, text: 'recovered', digest: contentDigest('on disk') },
      { key: '未保存文档3.md', untitled: true, text: 'draft' },
    ]) {
      answerJournal('plugin:journal|keep', entry);
    }
    useAppStore.getState().openFile('/notes/b.md');
    await startPage();
    const { openFiles, activeFile, unsavedFiles } = useAppStore.getState();
    expect(openFiles).toEqual(['/notes/b.md', '/notes/a.md', '未保存文档1.md']);
    expect(activeFile).toBe('/notes/a.md');
    expect(Object.keys(unsavedFiles)).toEqual(['未保存文档1.md']);
    expect(doc.savedTexts.get('未保存文档1.md')).toBe('draft');
    await expect(journal.takeRecoveredTexts()).resolves.toEqual({ names: ['/notes/a.md', '未保存文档1.md'], changed: [], leftOver: 0 });
    await expect(journal.takeRecoveredTexts()).resolves.toEqual({ names: [], changed: [], leftOver: 0 });
    await aMoment();
    expect(journaled()).toEqual([
      ['/notes/a.md', false, 'recovered'],
      ['未保存文档1.md', true, 'draft'],
    ]);

    // Shown as the host shows it: the file read for its records, the edit in its place.
    doc.setDocumentPath('/notes/a.md');
    host.rerender({ path: '/notes/a.md' });
    host.result.current.markClean('on disk');
    doc.setDocumentText(doc.takeHeldEdit('/notes/a.md')!);
    edit('recovered, edited');
    await vi.advanceTimersByTimeAsync(10_000);
    await doc.flushPendingSave();
    expect(writes()).toEqual([]);
    expect(journaled()[0]).toEqual(['/notes/a.md', false, 'recovered, edited']);

    await doc.saveActiveDocument();
    expect(native.disk.get('/notes/a.md')).toBe('recovered, edited');
    edit('after the save');
    await vi.advanceTimersByTimeAsync(10_000);
    expect(native.disk.get('/notes/a.md')).toBe('after the save');
    await aMoment();
    expect(journaled()).toEqual([['未保存文档1.md', true, 'draft']]);
  });

  // Shows a text taken back as the host does: its file read for its
  // records, the edit in its place.
  function showRecovered(path: string): void {
    doc.setDocumentPath(path);
    host.rerender({ path });
    host.result.current.markClean(native.disk.get(path)!);
    doc.recordRead(path, readOfDisk(path));
    doc.setDocumentText(doc.takeHeldEdit(path)!);
  }

  const journaledDigest = (path: string) => [...native.journal.values()].find((entry) => entry.key === path)?.digest;

  it("keeps a file named relative to the working folder under its absolute path, and drops it there", async () => {
    window.__norvaneWorkingFolder = '/home/me';
    try {
      await startPage();
      openDocument('./notes/a.md', 'v0');
      edit('v1');
      await aMoment();
      expect(journaled()).toEqual([['/home/me/notes/a.md', false, 'v1']]);
      edit('v0');
      await aMoment();
      expect(journaled()).toEqual([]);
    } finally {
      delete window.__norvaneWorkingFolder;
    }
  });

  it('journals each edit with the digest of the bytes it was typed against', async () => {
    await startPage();
    openRead('/notes/a.md', 'v0');
    edit('v1');
    await aMoment();
    expect(journaledDigest('/notes/a.md')).toBe(contentDigest('v0'));
    await doc.saveActiveDocument();
    edit('v2');
    await aMoment();
    expect(journaledDigest('/notes/a.md')).toBe(contentDigest('v1'));
  });

  it('names the files changed since their texts were typed, and asks before the first save over one; Cancel keeps both', async () => {
    native.disk.set('/notes/a.md', 'theirs now');
    native.disk.set('/notes/same.md', 'as typed against');
    native.disk.set('/notes/old.md', 'unknown');
    native.journalLeftOver = 2;
    for (const entry of [
      { key: '/notes/a.md', untitled: false, text: 'mine', digest: contentDigest('as typed against') },
      { key: '/notes/same.md', untitled: false, text: 'mine too', digest: contentDigest('as typed against') },
      { key: '/notes/gone.md', untitled: false, text: 'its file is gone', digest: contentDigest('was there') },
      { key: '/notes/old.md', untitled: false, text: 'kept before digests', digest: null },
    ]) {
      answerJournal('plugin:journal|keep', entry);
    }
    await startPage();
    await expect(journal.takeRecoveredTexts()).resolves.toEqual({
      names: ['/notes/a.md', '/notes/same.md', '/notes/gone.md', '/notes/old.md'],
      changed: ['/notes/a.md', '/notes/gone.md'],
      leftOver: 2,
    });

    useAppStore.getState().setActiveFile('/notes/a.md');
    showRecovered('/notes/a.md');
    native.answers = [2];
    await doc.saveActiveDocument();
    expect(questions().map(({ message }) => message)).toEqual(['“a.md”已被其他程序修改。要用你的版本覆盖它，还是重新载入并放弃你的修改？']);
    expect(native.disk.get('/notes/a.md')).toBe('theirs now');
    expect(doc.getDocumentText()).toBe('mine');
    await aMoment();
    expect(journaledDigest('/notes/a.md')).toBe(contentDigest('as typed against'));
    expect(journaled()).toContainEqual(['/notes/a.md', false, 'mine']);

    native.answers = [0];
    await doc.saveActiveDocument();
    expect(native.disk.get('/notes/a.md')).toBe('mine');
    await aMoment();
    expect(journaled().map(([key]) => key)).not.toContain('/notes/a.md');
  });

  it.each<[string, string | null, (path: string) => Promise<unknown>]>([
    ['kept without a digest, shown and saved', null, async (path) => {
      useAppStore.getState().setActiveFile(path);
      showRecovered(path);
      await doc.saveActiveDocument();
    }],
    ['typed against other bytes, saved unshown from the close question', contentDigest('before'), async (path) => {
      const { saveForClose } = await import('../../ui/editor/document/leaving');
      await saveForClose({ path, untitled: false });
    }],
  ])('asks before writing a recovered text %s', async (_case, digest, save) => {
    native.disk.set('/notes/a.md', 'on disk');
    answerJournal('plugin:journal|keep', { key: '/notes/a.md', untitled: false, text: 'recovered', digest });
    useAppStore.getState().openFile('/notes/b.md');
    await startPage();
    native.answers = [2];
    await save('/notes/a.md');
    expect(questions()).toHaveLength(1);
    expect(writes()).toEqual([]);
    expect(native.disk.get('/notes/a.md')).toBe('on disk');
  });

  it.each<[string, () => void, string, (string | boolean)[][]]>([
    // case, what differs, the file afterwards, the journal afterwards
    ['auto save on', () => {}, 'v1', []],
    ['auto save off', () => useAppStore.getState().setAutoSave(false), 'v0', [['/notes/a.md', false, 'v1']]],
    ['a file changed by another program', () => native.disk.set('/notes/a.md', 'theirs'), 'theirs', [['/notes/a.md', false, 'v1']]],
  ])('at a signal with %s, writes what auto save would and journals the rest, asking nothing', async (_case, differ, file, named) => {
    await startPage();
    const name = newUntitled();
    edit('draft');
    await doc.flushPendingSave();
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    differ();
    await exitBySignal();
    expect(native.disk.get('/notes/a.md')).toBe(file);
    expect(journaled()).toEqual([[name, true, 'draft'], ...named]);
    expect(questions()).toEqual([]);
  });

  it('at a signal, waits for the keys still coming, for a while at most', async () => {
    await startPage();
    openDocument('/notes/a.md', 'v0');
    let kept = false;
    const exiting = journal.keepBeforeExit().then(() => (kept = true));
    // A key every 80 ms, each one the page takes as an edit.
    for (const text of ['v0a', 'v0ab', 'v0abc']) {
      await vi.advanceTimersByTimeAsync(80);
      window.dispatchEvent(new KeyboardEvent('keydown', { key: text.at(-1) }));
      edit(text);
    }
    await vi.advanceTimersByTimeAsync(journal.inputQuietMs - 1);
    expect(kept).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    await exiting;
    expect(native.disk.get('/notes/a.md')).toBe('v0abc');

    // Keys that never stop do not hold the exit beyond its limit.
    kept = false;
    const held = journal.keepBeforeExit().then(() => (kept = true));
    const typing = setInterval(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'x' })), 50);
    await vi.advanceTimersByTimeAsync(journal.inputWaitMs);
    clearInterval(typing);
    await held;
    expect(kept).toBe(true);
  });

  it("is emptied when the window closes with the user's consent, and keeps nothing after", async () => {
    await startPage();
    useAppStore.getState().setAutoSave(false);
    openDocument('/notes/a.md', 'v0');
    edit('v1');
    await aMoment();
    native.answers = [1];
    expect(await confirmClose()).toBe(true);
    expect(journaled()).toEqual([]);
    edit('v2');
    await aMoment();
    expect(journaled()).toEqual([]);
  });
});
