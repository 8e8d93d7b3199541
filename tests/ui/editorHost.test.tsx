import { EditorView } from '@codemirror/view';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useEffect, useRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { EditorHost } from '../../ui/editor/EditorHost';
import { type KeptEditor, keptEditors } from '../../ui/editor/document/keptEditors';
import type { FrontMatterData } from '../../ui/editor/frontMatter/frontMatter';
import { wysiwygBlockLimit } from '../../ui/editor/wysiwyg/wysiwygLimit';
import { useToastStore } from '../../ui/kit/toastStore';
import { useAppStore } from '../../ui/store/useAppStore';

interface EditorProps {
  content: string;
  onChange: (text: string) => void;
  scrollPosRef: { current: number };
  // False while the host keeps the WYSIWYG editor hidden.
  active?: boolean;
  history?: readonly string[];
}

interface PendingCall {
  cmd: string;
  args: Record<string, unknown>;
  resolve: (value: unknown) => void;
  reject: (reason: unknown) => void;
}

// The document state as far as the host drives it: every call is logged in
// order, and the values the host leaves behind can be read back.
const doc = vi.hoisted(() => ({
  text: '',
  path: null as string | null,
  savedTexts: new Map<string, string>(),
  heldEdits: new Map<string, string>(),
  // Path → the texts before the program's changes made while it was hidden.
  unshownChanges: new Map<string, string[]>(),
  sourceView: null as unknown,
  binding: null as { flushChanges(): void; insertMarkdown?(markdown: string): void; replaceMarkdown?(markdown: string): void } | null,
  log: [] as string[],
  stats: [] as [number, number][],
  encodingStatus: [] as string[],
  flushedSaves: [] as { path: string | null; text: string }[],
  encoding: 'UTF-8',
  unsaved: false,
  savePending: false,
}));

const commands = vi.hoisted(() => ({ pending: [] as PendingCall[] }));

// The props of the editors' latest renders.
const shown = vi.hoisted(() => ({
  wysiwyg: null as EditorProps | null,
  source: null as EditorProps | null,
  inserted: [] as string[],
  replaced: [] as string[],
}));

vi.mock('../../ui/lib/invoke', () => ({
  invoke: (cmd: string, args: Record<string, unknown>) =>
    new Promise((resolve, reject) => commands.pending.push({ cmd, args, resolve, reject })),
}));

vi.mock('../../ui/editor/document/documentState', async () => {
  const { useAppStore: store } = await import('../../ui/store/useAppStore');
  return {
    getDocumentText: () => doc.text,
    setDocumentText: (text: string) => {
      doc.text = text;
    },
    savedTexts: doc.savedTexts,
    heldEdits: doc.heldEdits,
    recheckShownDocument: (path: string) => {
      doc.log.push(`recheck ${path}`);
      return Promise.resolve();
    },
    takeHeldEdit: (path: string) => {
      const held = doc.heldEdits.get(path);
      doc.heldEdits.delete(path);
      return held;
    },
    getSourceView: () => doc.sourceView,
    getEditorBinding: () => doc.binding,
    takeUnshownChanges: (path: string) => {
      const history = doc.unshownChanges.get(path);
      doc.unshownChanges.delete(path);
      return history;
    },
    isUntitled: (path: string) => Object.hasOwn(store.getState().unsavedFiles, path),
    useAutoSave: () => ({
      scheduleSave: () => doc.log.push('scheduleSave'),
      markClean: (text: string) => doc.log.push(`markClean ${text}`),
    }),
    setDocumentStats: (lines: number, chars: number) => doc.stats.push([lines, chars]),
    setEncodingStatus: (name: string) => doc.encodingStatus.push(name),
    recordRead: (path: string, { lossy, digest }: { lossy: boolean; digest: string }) => doc.log.push(`recordRead ${path} ${lossy} ${digest}`),
    setDocumentPath: (path: string | null, encoding = 'UTF-8') => {
      doc.path = path;
      doc.encoding = encoding;
      doc.log.push(`path ${path}`);
    },
    loadedDocumentPath: () => doc.path,
    loadedEncoding: () => (doc.path === null ? null : doc.encoding),
    textFromDisk: (_path: string, text: string) => text,
    hasUnsavedEdits: () => doc.unsaved,
    cancelPendingSave: () => {
      doc.log.push('cancelPendingSave');
      return doc.savePending;
    },
    flushEditorChanges: () => {
      doc.log.push('flushEditorChanges');
      doc.binding?.flushChanges();
    },
    flushPendingSave: async () => {
      doc.log.push('flushPendingSave');
      doc.flushedSaves.push({ path: doc.path, text: doc.text });
    },
  };
});

// A WYSIWYG editor that shows the text it was created with, keeps one typed
// edit unreported until it is flushed or closed, and lets the page edit its
// content.
function FakeMilkdownEditor(props: EditorProps) {
  const [created] = useState(props.content);
  const pending = useRef<string | null>(null);
  const onChange = useRef(props.onChange);
  onChange.current = props.onChange;
  if (props.active !== false) shown.wysiwyg = { ...props, onChange: (text) => onChange.current(text) };
  const bindingRef = useRef<typeof doc.binding>(null);
  // Hidden, the editor holds no binding; shown again, it is the binding.
  useEffect(() => {
    const binding = bindingRef.current;
    if (binding === null) return;
    if (props.active === false && doc.binding === binding) doc.binding = null;
    if (props.active !== false) doc.binding = binding;
  }, [props.active]);
  useEffect(() => {
    const binding = {
      flushChanges: () => {
        if (pending.current !== null) onChange.current(pending.current);
        pending.current = null;
      },
      insertMarkdown: (markdown: string) => shown.inserted.push(markdown),
      replaceMarkdown: (markdown: string) => shown.replaced.push(markdown),
    };
    bindingRef.current = binding;
    doc.binding = binding;
    return () => {
      binding.flushChanges();
      if (doc.binding === binding) doc.binding = null;
    };
  }, []);
  return (
    <div>
      <div data-testid="wysiwyg">{created}</div>
      <div data-testid="editable" contentEditable="true" suppressContentEditableWarning>
        ab
      </div>
      <input data-testid="typing" onChange={(event) => (pending.current = event.target.value)} />
    </div>
  );
}

// A source layout with a real CodeMirror view in a scrolling pane, registered
// as the document state's source view, reporting every change.
function FakeSourceModeLayout(props: EditorProps) {
  const box = useRef<HTMLDivElement>(null);
  const onChange = useRef(props.onChange);
  onChange.current = props.onChange;
  shown.source = props;
  useEffect(() => {
    const view = new EditorView({
      doc: props.content,
      parent: box.current as HTMLDivElement,
      extensions: EditorView.updateListener.of((update) => {
        if (update.docChanged) onChange.current(update.state.doc.toString());
      }),
    });
    doc.sourceView = view;
    return () => {
      view.destroy();
      doc.sourceView = null;
    };
  }, []);
  return <div data-testid="source-pane" style={{ overflowY: 'auto' }} ref={box} />;
}

function FakeFrontMatterDialog({ onSave }: { onSave: (data: FrontMatterData) => void }) {
  return <button onClick={() => onSave(new Map([['title', 'New']]))}>save front matter</button>;
}

// Both editors and the front matter dialog stay modules loaded on first use,
// as in the program.
vi.mock('../../ui/editor/lazyEditors', async () => {
  const { lazy } = await import('react');
  return {
    MilkdownEditor: lazy(async () => ({ default: FakeMilkdownEditor })),
    SourceModeLayout: lazy(async () => ({ default: FakeSourceModeLayout })),
    FrontMatterDialog: lazy(async () => ({ default: FakeFrontMatterDialog })),
  };
});

vi.mock('../../ui/editor/frontMatter/FrontMatterPanel', () => ({
  FrontMatterPanel: ({ data, onEdit }: { data: FrontMatterData; onEdit: () => void }) => (
    <button onClick={onEdit}>panel {[...data.keys()].join(',')}</button>
  ),
}));

const fileA = '/docs/a.md';
const fileB = '/docs/b.md';
const readCalls = () => commands.pending.filter((call) => call.cmd === 'read_file_with_encoding');
const loadingShown = () => screen.queryByText('加载中...') !== null;
// Hidden kept editors stay in the page; only the shown one counts.
const shownEditorPart = (testId: string) => document.querySelector(`[data-shown-editor] [data-testid="${testId}"]`);
const editorText = () => {
  const editor = shownEditorPart('wysiwyg');
  if (editor === null) throw new Error('no WYSIWYG editor shown');
  return editor.textContent;
};
const scrollWrapper = () => document.querySelector('[data-scroll-wrapper]') as HTMLElement;
const send = (type: string, detail?: unknown) => act(() => window.dispatchEvent(new CustomEvent(type, { detail })));
const activate = (path: string | null) => act(() => useAppStore.setState({ activeFile: path }));

async function answer(call: PendingCall, value: unknown) {
  await act(async () => call.resolve(value));
  await act(() => vi.dynamicImportSettled());
}

async function fail(call: PendingCall, reason: unknown) {
  await act(async () => call.reject(reason));
}

// Renders the host on `path` and answers its read with `content`.
async function showLoaded(path: string, content: string, encoding = 'UTF-8') {
  useAppStore.setState({ openFiles: [path], activeFile: path });
  render(<EditorHost />);
  await answer(readCalls().at(-1) as PendingCall, { content, encoding, confidence: 1 });
}

function setScrollBox(element: HTMLElement, box: { scrollTop: number; scrollHeight: number; clientHeight: number }) {
  Object.defineProperty(element, 'scrollHeight', { configurable: true, value: box.scrollHeight });
  Object.defineProperty(element, 'clientHeight', { configurable: true, value: box.clientHeight });
  element.scrollTop = box.scrollTop;
}

beforeEach(() => {
  useAppStore.setState(useAppStore.getInitialState(), true);
  Object.assign(doc, { text: '', path: null, sourceView: null, binding: null, log: [], stats: [], encodingStatus: [] });
  Object.assign(doc, { encoding: 'UTF-8', unsaved: false, savePending: false });
  doc.flushedSaves = [];
  doc.savedTexts.clear();
  doc.heldEdits.clear();
  doc.unshownChanges.clear();
  shown.inserted = [];
  shown.replaced = [];
  commands.pending = [];
  keptEditors.clear();
  shown.wysiwyg = null;
  shown.source = null;
  useToastStore.setState({ toast: null });
});

afterEach(cleanup);

describe('EditorHost loading', () => {
  it('shows the empty state without an active document and belongs to no path', async () => {
    render(<EditorHost />);
    expect(screen.getByText('Norvane')).toBeTruthy();
    expect(screen.getByText('从侧边栏选择一个文件开始编辑')).toBeTruthy();
    expect(doc.path).toBeNull();
  });

  it('applies only the latest of overlapping loads', async () => {
    useAppStore.setState({ openFiles: [fileA, fileB], activeFile: fileA });
    render(<EditorHost />);
    activate(fileB);
    activate(fileA);
    const [firstA, onlyB, latestA] = readCalls();
    expect(readCalls().map((call) => call.args.path)).toEqual([fileA, fileB, fileA]);

    await answer(latestA, { content: 'A latest', encoding: 'UTF-8', confidence: 1 });
    await answer(firstA, { content: 'A stale', encoding: 'GBK', confidence: 0.7 });
    await answer(onlyB, { content: 'B stale', encoding: 'UTF-8', confidence: 1 });

    expect(editorText()).toBe('A latest');
    expect(doc.text).toBe('A latest');
    expect(doc.path).toBe(fileA);
    expect(useAppStore.getState().fileEncodings).toEqual({ [fileA]: 'UTF-8' });
    expect(doc.stats).toEqual([[1, 8]]);
  });

  it('shows nothing of a load until its answer arrives', async () => {
    useAppStore.setState({ openFiles: [fileA], activeFile: fileA });
    render(<EditorHost />);
    expect(loadingShown()).toBe(true);
    expect(doc.path).toBeNull();
    await answer(readCalls()[0], { content: 'text', encoding: 'UTF-8', confidence: 1 });
    expect(loadingShown()).toBe(false);
    expect(doc.log).toContain('markClean text');
    expect(doc.encodingStatus).toEqual(['UTF-8']);
  });

  it('shows an untitled document from its held text at once', async () => {
    const name = '未保存文档1.md';
    useAppStore.setState({ openFiles: [name], activeFile: name, unsavedFiles: { [name]: '' } });
    doc.savedTexts.set(name, 'held text');
    render(<EditorHost />);
    expect(loadingShown()).toBe(false);
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe('held text');
    expect(commands.pending).toEqual([]);
    expect(doc.path).toBe(name);
  });

  it('reads the remembered encoding and null when none is remembered', async () => {
    useAppStore.setState({ fileEncodings: { [fileA]: 'GBK', [fileB]: '' } });
    await showLoaded(fileA, 'gbk text', 'GBK');
    activate(fileB);
    expect(readCalls().map((call) => call.args)).toEqual([
      { path: fileA, encoding: 'GBK' },
      { path: fileB, encoding: null },
    ]);
  });

  it('reads an upper-case .DOCX as text instead of importing it', async () => {
    await showLoaded('/docs/REPORT.DOCX', 'plain');
    expect(commands.pending.map((call) => call.cmd)).toEqual(['read_file_with_encoding']);
    expect(editorText()).toBe('plain');
  });

  it('says that a .docx is not converted, in the interface language, and reads nothing', async () => {
    const docx = '/docs/report.docx';
    useAppStore.setState({ openFiles: [docx], activeFile: docx });
    render(<EditorHost />);
    await act(() => vi.dynamicImportSettled());

    expect(commands.pending).toEqual([]);
    expect(screen.getByRole('alert').textContent).toBe('无法打开此文档Word 文档（.docx）不会被转换，文件保持原样');
    expect(useAppStore.getState().openFiles).toEqual([docx]);
    expect(doc.path).toBeNull();
  });

  it('shows why a document could not be read in place of an editor, and belongs to no path', async () => {
    await showLoaded(fileA, 'first', 'GBK');
    activate(fileB);
    await fail(readCalls()[1], 'Is a directory: /docs/b.md');
    await act(() => vi.dynamicImportSettled());

    expect(loadingShown()).toBe(false);
    expect(screen.getByRole('alert').textContent).toBe('无法打开此文档Is a directory: /docs/b.md');
    expect(shownEditorPart('wysiwyg')).toBeNull();
    expect(shownEditorPart('editable')).toBeNull();
    expect(doc.text).toBe('');
    expect(doc.stats.at(-1)).toEqual([0, 0]);
    expect(doc.path).toBeNull();
    expect(doc.encodingStatus).toEqual(['GBK']);
    expect(useAppStore.getState().fileEncodings).toEqual({ [fileA]: 'GBK' });
    expect(doc.log.filter((entry) => entry.startsWith('markClean'))).toEqual(['markClean first']);

    // The next document that loads is edited as usual.
    activate(fileA);
    await answer(readCalls()[2], { content: 'again', encoding: 'UTF-8', confidence: 1 });
    expect(screen.queryByRole('alert')).toBeNull();
    expect(editorText()).toBe('again');
  });

  // Whether a text lost bytes is the decoder's word, whatever the confidence:
  // a label that fell back loses nothing on valid UTF-8, and a mark decides
  // with full confidence over bytes it could not read.
  it.each([
    [0.5, false],
    [1, true],
  ])('records what the read found: confidence %s, lossy %s', async (confidence, lossy) => {
    useAppStore.setState({ openFiles: [fileA], activeFile: fileA });
    render(<EditorHost />);
    await answer(readCalls()[0], { content: 'text', encoding: 'UTF-8', confidence, lossy, digest: '4-0011223344556677' });
    expect(doc.log.filter((entry) => entry.startsWith('recordRead'))).toEqual([`recordRead ${fileA} ${lossy} 4-0011223344556677`]);
  });

  // The core refuses a file that is no text or too large in its own words;
  // the user reads why in the interface's language.
  it.each([
    ['IO error: Not a text document: /docs/b.md', 'zh', '“b.md”不是文本文档'],
    ['IO error: Not a text document: /docs/b.md', 'en', '"b.md" is not a text document'],
    [
      'IO error: File too large: /docs/b.md is 3221225472 bytes, over the limit of 268435456',
      'zh',
      '“b.md”有 3.0 GB，超过了可打开文档的上限 256 MB',
    ],
    [
      'IO error: File too large: /docs/b.md is 3221225472 bytes, over the limit of 268435456',
      'en',
      '"b.md" is 3.0 GB, more than the 256 MB a document may have',
    ],
  ] as const)('shows the refusal %j in %s as %j', async (refusal, locale, shown) => {
    useAppStore.setState({ locale });
    await showLoaded(fileA, 'first', 'UTF-8');
    activate(fileB);
    await fail(readCalls()[1], refusal);
    await act(() => vi.dynamicImportSettled());
    expect(screen.getByRole('alert').textContent).toContain(shown);
    expect(doc.path).toBeNull();
  });

  it('shows a held edit again instead of reading the file, and keeps the saved text', async () => {
    useAppStore.setState({ fileEncodings: { [fileB]: 'GBK' } });
    await showLoaded(fileA, 'A');
    doc.savedTexts.set(fileB, 'B');
    doc.heldEdits.set(fileB, 'B edited');
    doc.log = [];
    activate(fileB);
    await act(() => vi.dynamicImportSettled());
    expect(readCalls()).toHaveLength(1);
    expect(editorText()).toBe('B edited');
    expect(doc.text).toBe('B edited');
    expect(doc.path).toBe(fileB);
    expect(doc.encodingStatus.at(-1)).toBe('GBK');
    expect(doc.log.some((entry) => entry.startsWith('markClean'))).toBe(false);
    expect(doc.heldEdits.has(fileB)).toBe(false);
  });

  // An edit taken back from the journal at a start: its file was never read
  // in this page.
  it.each([
    { name: 'a file that reads', read: { content: 'B on disk', encoding: 'GBK', confidence: 1 }, clean: ['markClean B on disk'], encoding: 'GBK' },
    { name: 'a file that is gone', read: null, clean: [], encoding: 'UTF-8' },
  ])('reads $name first, for its records, and shows the taken-back edit', async ({ read, clean, encoding }) => {
    doc.heldEdits.set(fileB, 'B recovered');
    useAppStore.setState({ openFiles: [fileB], activeFile: fileB });
    render(<EditorHost />);
    expect(doc.path).toBeNull();
    expect(doc.heldEdits.get(fileB)).toBe('B recovered');
    const [call] = readCalls();
    if (read) await answer(call, read);
    else await fail(call, `Path not found: ${fileB}`);
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe('B recovered');
    expect([doc.text, doc.path, doc.encoding]).toEqual(['B recovered', fileB, encoding]);
    expect(doc.log.filter((entry) => entry.startsWith('markClean'))).toEqual(clean);
    expect(doc.heldEdits.has(fileB)).toBe(false);
    expect(screen.queryByText(`Path not found: ${fileB}`)).toBeNull();
  });

  it('drops a load answered after the host went away', async () => {
    useAppStore.setState({ openFiles: [fileA], activeFile: fileA });
    const { unmount } = render(<EditorHost />);
    unmount();
    await act(async () => readCalls()[0].resolve({ content: 'late', encoding: 'GBK', confidence: 1 }));
    expect(doc.text).toBe('');
    expect(doc.path).toBeNull();
    expect(useAppStore.getState().fileEncodings).toEqual({});
  });
});

describe('EditorHost saving around a change of document', () => {
  it('saves the outgoing document, unreported edit included, before the next load', async () => {
    await showLoaded(fileA, 'A');
    fireEvent.change(screen.getByTestId('typing'), { target: { value: 'A edited' } });
    doc.log = [];
    activate(fileB);

    expect(doc.flushedSaves).toEqual([{ path: fileA, text: 'A edited' }]);
    expect(doc.log.slice(0, 4)).toEqual(['flushEditorChanges', 'scheduleSave', 'flushPendingSave', 'path null']);
    expect(readCalls().at(-1)?.args.path).toBe(fileB);
  });

  it('saves and lets go of the document when the host unmounts', async () => {
    await showLoaded(fileA, 'A');
    fireEvent.change(screen.getByTestId('typing'), { target: { value: 'A edited' } });
    cleanup();
    expect(doc.flushedSaves).toEqual([{ path: fileA, text: 'A edited' }]);
    expect(doc.path).toBeNull();
  });

  it('keeps the editor, the edits and the waiting save of a document renamed on disk, and reads nothing', async () => {
    await showLoaded(fileA, 'A');
    const editor = screen.getByTestId('wysiwyg');
    fireEvent.change(screen.getByTestId('typing'), { target: { value: 'A edited' } });
    // The document state moves the loaded path and the kept editor with it.
    act(() => {
      doc.path = fileB;
      keptEditors.set(fileB, keptEditors.get(fileA) as KeptEditor);
      keptEditors.delete(fileA);
      useAppStore.getState().movePath(fileA, fileB);
    });
    await act(() => vi.dynamicImportSettled());
    expect(readCalls()).toHaveLength(1);
    expect(screen.getByTestId('wysiwyg')).toBe(editor);
    expect(loadingShown()).toBe(false);
    expect(doc.flushedSaves).toEqual([]);
    act(() => doc.binding?.flushChanges());
    expect(doc.text).toBe('A edited');
  });

  it('lets go of the document when no document is active', async () => {
    await showLoaded(fileA, 'A');
    activate(null);
    expect(doc.path).toBeNull();
    expect(doc.text).toBe('');
    expect(screen.getByText('Norvane')).toBeTruthy();
  });
});

describe('EditorHost keeping the WYSIWYG editors of open documents', () => {
  const shownEditor = () => shownEditorPart('wysiwyg');
  const keptCount = () => document.querySelectorAll('[data-testid="wysiwyg"]').length;

  // A shown, B shown and left again: A's editor is kept hidden, clean.
  async function leaveAForB() {
    await showLoaded(fileA, 'A');
    doc.savedTexts.set(fileA, 'A');
    act(() => useAppStore.setState({ openFiles: [fileA, fileB] }));
    activate(fileB);
    await answer(readCalls()[1], { content: 'B', encoding: 'UTF-8', confidence: 1 });
    doc.savedTexts.set(fileB, 'B');
    expect(editorText()).toBe('B');
  }

  it('shows a kept editor again at once, reading the file only after', async () => {
    await showLoaded(fileA, 'A');
    const editorOfA = shownEditor();
    doc.savedTexts.set(fileA, 'A');
    act(() => useAppStore.setState({ openFiles: [fileA, fileB] }));
    activate(fileB);
    await answer(readCalls()[1], { content: 'B', encoding: 'UTF-8', confidence: 1 });
    expect(doc.binding).not.toBeNull();
    const bindingOfB = doc.binding;
    doc.log = [];
    activate(fileA);
    expect(shownEditor()).toBe(editorOfA);
    expect(loadingShown()).toBe(false);
    expect(readCalls()).toHaveLength(2);
    expect(doc.log).toContain(`recheck ${fileA}`);
    expect(doc.path).toBe(fileA);
    expect(doc.text).toBe('A');
    expect(doc.binding).not.toBe(bindingOfB);
    expect(keptCount()).toBe(2);
  });

  it.each<[string, (held: Map<string, string>) => void, string]>([
    ['the file holds another text than was read', () => doc.savedTexts.set(fileA, 'A on disk'), 'A on disk'],
    ['an edit was held for it', (held) => held.set(fileA, 'A held'), 'A held'],
  ])('builds the editor anew when %s', async (_case, change, shownText) => {
    await leaveAForB();
    const editorOfA = document.querySelector('[data-testid="wysiwyg"]');
    change(doc.heldEdits);
    activate(fileA);
    const call = readCalls()[2];
    if (call) await answer(call, { content: shownText, encoding: 'UTF-8', confidence: 1 });
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe(shownText);
    expect(shownEditor()).not.toBe(editorOfA);
    expect(editorOfA?.isConnected).toBe(false);
  });

  it('shows the kept editor after a mode switch without edits, and a new one after a source edit', async () => {
    await showLoaded(fileA, 'A');
    const editorOfA = shownEditor();
    act(() => useAppStore.setState({ isSourceMode: true }));
    await act(() => vi.dynamicImportSettled());
    expect(shownEditor()).toBeNull();
    act(() => useAppStore.setState({ isSourceMode: false }));
    expect(shownEditor()).toBe(editorOfA);

    act(() => useAppStore.setState({ isSourceMode: true }));
    const view = doc.sourceView as EditorView;
    act(() => view.dispatch({ changes: { from: 1, insert: ' typed' } }));
    act(() => useAppStore.setState({ isSourceMode: false }));
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe('A typed');
    expect(editorOfA?.isConnected).toBe(false);
  });

  // A box added beside laid-out editors, or taken away, has the web view lay
  // each of them out anew: editors come and go inside places that stay.
  it('opens and closes documents without adding or taking away a box beside the kept editors', async () => {
    await showLoaded(fileA, 'A');
    const editorOfA = shownEditor();
    // The box the editors share, their own stacking context.
    const box = editorOfA?.closest('.isolate');
    const places = [...(box?.children ?? [])];
    act(() => useAppStore.setState({ openFiles: [fileA, fileB] }));
    activate(fileB);
    await answer(readCalls()[1], { content: 'B', encoding: 'UTF-8', confidence: 1 });
    expect(editorText()).toBe('B');
    expect([...(box?.children ?? [])]).toEqual(places);
    act(() => useAppStore.setState({ openFiles: [fileB] }));
    expect(editorOfA?.isConnected).toBe(false);
    expect(shownEditor()).not.toBeNull();
    expect([...(box?.children ?? [])]).toEqual(places);
  });

  it('keeps only the active document\'s editor in source mode', async () => {
    await leaveAForB();
    expect(keptCount()).toBe(2);
    act(() => useAppStore.setState({ isSourceMode: true }));
    expect([...keptEditors.keys()]).toEqual([fileB]);
    // A tab switch in source mode lets the outgoing document's editor go too.
    activate(fileA);
    expect(keptCount()).toBe(0);
  });

  it('reports the edit of the outgoing WYSIWYG editor before the source editor takes the text', async () => {
    await showLoaded(fileA, 'A');
    fireEvent.change(screen.getByTestId('typing'), { target: { value: 'A typed' } });
    act(() => useAppStore.setState({ isSourceMode: true }));
    await act(() => vi.dynamicImportSettled());
    expect(shown.source?.content).toBe('A typed');
    expect(doc.text).toBe('A typed');
  });

  it('lets a hidden editor change nothing of the shown document, even as it goes', async () => {
    await leaveAForB();
    const hiddenTyping = [...document.querySelectorAll('[data-testid="typing"]')].find(
      (input) => input.closest('[data-shown-editor]') === null,
    ) as HTMLElement;
    fireEvent.change(hiddenTyping, { target: { value: 'A late' } });
    // Closed, the hidden editor reports what it held; no document takes it.
    act(() => useAppStore.getState().closeFile(fileA));
    expect(doc.text).toBe('B');
    expect(doc.log.filter((entry) => entry === 'scheduleSave')).toEqual([]);
  });

  it('keeps nothing once the host goes, so a new host builds every editor from its current text', async () => {
    await leaveAForB();
    cleanup();
    expect(keptEditors.size).toBe(0);
  });

  it('destroys the editor of a closed tab at once', async () => {
    await leaveAForB();
    expect(keptCount()).toBe(2);
    act(() => useAppStore.getState().closeFile(fileA));
    expect(keptCount()).toBe(1);
    expect(editorText()).toBe('B');
  });
});

describe('EditorHost with a block too large for the WYSIWYG editor', () => {
  const longLine = `# ${'word '.repeat(wysiwygBlockLimit / 5)}END`;
  const toast = () => useToastStore.getState().toast;

  it('opens the document in source mode, says why, and builds no WYSIWYG editor', async () => {
    await showLoaded(fileA, longLine);
    await act(() => vi.dynamicImportSettled());
    expect(useAppStore.getState().isSourceMode).toBe(true);
    expect(document.querySelector('[data-testid="wysiwyg"]')).toBeNull();
    expect(shown.source?.content).toBe(longLine);
    expect(toast()?.kind).toBe('warning');
    expect(toast()?.text).toContain(longLine.length.toLocaleString('en-US'));
    expect(keptEditors.size).toBe(0);
  });

  it('stays in source mode when the WYSIWYG editor is asked for again', async () => {
    await showLoaded(fileA, longLine);
    act(() => useToastStore.setState({ toast: null }));
    act(() => useAppStore.setState({ isSourceMode: false }));
    await act(() => vi.dynamicImportSettled());
    expect(useAppStore.getState().isSourceMode).toBe(true);
    expect(document.querySelector('[data-testid="wysiwyg"]')).toBeNull();
    expect(toast()?.kind).toBe('warning');
  });

  it('leaves a document of many small blocks as large in the WYSIWYG editor', async () => {
    const manyBlocks = Array.from({ length: 50 }, (_, index) => `Paragraph ${index} ${'word '.repeat(500)}`).join('\n\n');
    await showLoaded(fileA, manyBlocks);
    expect(manyBlocks.length).toBeGreaterThan(wysiwygBlockLimit);
    expect(useAppStore.getState().isSourceMode).toBe(false);
    expect(editorText()).toBe(manyBlocks);
    expect(toast()).toBeNull();
  });
});

describe('EditorHost front matter', () => {
  const withFrontMatter = '---\ntitle: Hi\n---\n# Body\n';

  it('gives the WYSIWYG editor the body and puts the block back in front of its changes', async () => {
    await showLoaded(fileA, withFrontMatter);
    expect(editorText()).toBe('# Body\n');
    act(() => shown.wysiwyg?.onChange('# Body changed\n'));
    expect(doc.text).toBe('---\ntitle: Hi\n---\n# Body changed\n');
    expect(doc.stats.at(-1)).toEqual([4, 32]);
    expect(doc.log.at(-1)).toBe('scheduleSave');
  });

  it('keeps the block it started with when the editor turns its text into something like a block', async () => {
    await showLoaded(fileA, '# Body');
    act(() => shown.wysiwyg?.onChange('---\n\na: b\n\n---\n'));
    act(() => shown.wysiwyg?.onChange('---\n\na: b\n\n---\nmore\n'));
    expect(doc.text).toBe('---\n\na: b\n\n---\nmore\n');
  });

  it('gives the source editor the whole text', async () => {
    useAppStore.setState({ isSourceMode: true });
    await showLoaded(fileA, withFrontMatter);
    expect(shown.source?.content).toBe(withFrontMatter);
  });

  it('writes a saved block back and creates the WYSIWYG editor anew with it', async () => {
    await showLoaded(fileA, withFrontMatter);
    fireEvent.click(screen.getByText('panel title'));
    fireEvent.click(await screen.findByText('save front matter'));
    await act(() => vi.dynamicImportSettled());
    expect(doc.text).toBe('---\ntitle: New\n---\n# Body\n');
    expect(editorText()).toBe('# Body\n');
    expect(screen.queryByText('save front matter')).toBeNull();
    expect(doc.log.at(-1)).toBe('scheduleSave');
  });

  it('replaces the source editor\'s text in one change that it reports back', async () => {
    useAppStore.setState({ isSourceMode: true });
    await showLoaded(fileA, withFrontMatter);
    send('frontmatter:edit');
    fireEvent.click(await screen.findByText('save front matter'));
    const view = doc.sourceView as EditorView;
    expect(view.state.doc.toString()).toBe('---\ntitle: New\n---\n# Body\n');
    act(() => view.dispatch({ changes: { from: view.state.doc.length, insert: 'x' } }));
    expect(doc.text).toBe('---\ntitle: New\n---\n# Body\nx');
  });

  it('removes the block, also one without key lines', async () => {
    await showLoaded(fileA, '---\n# note\n---\nbody');
    send('frontmatter:remove');
    await act(() => vi.dynamicImportSettled());
    expect(doc.text).toBe('body');
    expect(editorText()).toBe('body');
  });

  it('drops an edit request for a text without front matter', async () => {
    await showLoaded(fileA, '# Body');
    send('frontmatter:edit');
    send('lint:fix', { content: withFrontMatter });
    await act(() => vi.dynamicImportSettled());
    expect(screen.queryByText('save front matter')).toBeNull();
    send('frontmatter:edit');
    expect(await screen.findByText('save front matter')).toBeTruthy();
  });
});

describe('EditorHost window events', () => {
  it.each([
    ['lint:fix', { content: '' }],
    ['lint:fix', undefined],
    ['encoding:change', { encoding: 'GBK' }],
    ['encoding:change', { path: fileA, encoding: '' }],
    ['editor:insert-text', { text: '' }],
  ])('ignores %s with %j', async (type, detail) => {
    await showLoaded(fileA, 'text');
    doc.log = [];
    send(type, detail);
    expect(doc.text).toBe('text');
    expect(doc.log).toEqual([]);
    expect(readCalls()).toHaveLength(1);
    expect(useAppStore.getState().fileEncodings).toEqual({ [fileA]: 'UTF-8' });
  });

  // The palette's table of contents comes as a lint fix: Ctrl+Z takes it back.
  it('hands a lint fix to the shown WYSIWYG editor as a step of its history, front matter aside', async () => {
    const block = '---\ntitle: x\n---\n';
    await showLoaded(fileA, `${block}before`);
    send('lint:fix', { content: `${block}after` });
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe('before');
    expect(shown.replaced).toEqual(['after']);
    expect(doc.text).toBe(`${block}after`);
    expect(doc.log.at(-1)).toBe('scheduleSave');
  });

  it('creates the WYSIWYG editor anew for a lint fix that changes the front matter it holds aside', async () => {
    await showLoaded(fileA, 'before');
    send('lint:fix', { content: '---\ntitle: x\n---\nafter' });
    await act(() => vi.dynamicImportSettled());
    expect(shown.replaced).toEqual([]);
    expect(editorText()).toBe('after');
    expect(doc.text).toBe('---\ntitle: x\n---\nafter');
  });

  it('keeps a lint fix over the WYSIWYG editor\'s unreported last edit', async () => {
    await showLoaded(fileA, 'before');
    fireEvent.change(screen.getByTestId('typing'), { target: { value: 'typed' } });
    send('lint:fix', { content: 'after' });
    await act(() => vi.dynamicImportSettled());
    expect(doc.text).toBe('after');
    expect(shown.replaced).toEqual(['after']);
  });

  // A replace in files reached the document while another was shown. The
  // WYSIWYG editor is given bodies; it cannot step its front matter, which
  // it holds aside.
  const fox = '---\nt: fox\n---\nx';
  const cat = '---\nt: cat\n---\nx';
  it.each<[string, boolean, string, string, [string, string[] | undefined]]>([
    ['WYSIWYG', false, 'a fox', 'a cat', ['a cat', ['a fox']]],
    ['source', true, 'a fox', 'a cat', ['a cat', ['a fox']]],
    ['WYSIWYG, front matter changed', false, fox, cat, ['x', undefined]],
    ['source, front matter changed', true, fox, cat, [cat, [fox]]],
  ])('gives the new %s editor of a document changed while hidden the texts before', async (_name, source, before, after, given) => {
    useAppStore.setState({ isSourceMode: source });
    doc.unshownChanges.set(fileA, [before]);
    await showLoaded(fileA, after);
    const editor = source ? shown.source : shown.wysiwyg;
    expect([editor?.content, editor?.history]).toEqual(given);
  });

  it('gives the texts before to the first editor only', async () => {
    useAppStore.setState({ isSourceMode: true });
    doc.unshownChanges.set(fileA, ['a fox']);
    await showLoaded(fileA, 'a cat');
    await act(async () => useAppStore.setState({ isSourceMode: false }));
    await act(async () => useAppStore.setState({ isSourceMode: true }));
    await act(() => vi.dynamicImportSettled());
    expect([shown.source?.content, shown.source?.history]).toEqual(['a cat', undefined]);
  });

  it('reads the active document again when the file\'s text is chosen over the edit', async () => {
    await showLoaded(fileA, 'mine');
    send('document:reload', { path: fileB });
    expect(readCalls()).toHaveLength(1);
    send('document:reload', { path: fileA });
    expect(loadingShown()).toBe(true);
    await answer(readCalls()[1], { content: 'theirs', encoding: 'UTF-8', confidence: 1 });
    expect(editorText()).toBe('theirs');
    expect(doc.log.at(-2)).toBe('markClean theirs');
  });

  it('shows a text read again in a new editor, also when the answer comes before the loading view', async () => {
    await showLoaded(fileA, 'mine');
    await act(async () => {
      window.dispatchEvent(new CustomEvent('document:reload', { detail: { path: fileA } }));
      readCalls()[1].resolve({ content: 'theirs', encoding: 'UTF-8', confidence: 1 });
    });
    await act(() => vi.dynamicImportSettled());
    expect(editorText()).toBe('theirs');
  });

  it('reads the active document again in the chosen encoding', async () => {
    await showLoaded(fileA, 'mojibake');
    send('encoding:change', { path: fileA, encoding: 'GBK' });
    expect(loadingShown()).toBe(true);
    expect(readCalls()[1].args).toEqual({ path: fileA, encoding: 'GBK' });
    await answer(readCalls()[1], { content: '中文', encoding: 'GBK', confidence: 1 });
    expect(editorText()).toBe('中文');
    expect(useAppStore.getState().fileEncodings[fileA]).toBe('GBK');
  });

  describe('with edits not saved yet', () => {
    const answerConfirm = (yes: boolean) =>
      vi.spyOn(window, 'confirm').mockImplementation(() => Promise.resolve(yes) as unknown as boolean);
    afterEach(() => vi.restoreAllMocks());

    // The status bar remembers the choice before it sends the event.
    const pick = (path: string, encoding: string) => {
      useAppStore.getState().setFileEncoding(path, encoding);
      return send('encoding:change', { path, encoding });
    };

    it.each([
      [true, 'reloads with the encoding chosen', ['GBK', 'GBK']],
      [false, 'keeps the text, its encoding and its auto save', [undefined, 'windows-1252']],
    ])('answered %s, %s', async (yes, _what, [readWith, remembered]) => {
      const confirm = answerConfirm(yes);
      await showLoaded(fileA, 'mojibake', 'windows-1252');
      Object.assign(doc, { unsaved: true, savePending: true });
      doc.log = [];
      await pick(fileA, 'GBK');
      expect(confirm).toHaveBeenCalledWith('以 GBK 重新载入会丢弃未保存的修改。要重新载入吗？');
      expect(readCalls()[1]?.args.encoding).toBe(readWith);
      expect(useAppStore.getState().fileEncodings[fileA]).toBe(remembered);
      expect(doc.log.includes('scheduleSave')).toBe(!yes);
      expect(loadingShown()).toBe(yes);
    });

    it('asks nothing of a document without edits', async () => {
      const confirm = answerConfirm(false);
      await showLoaded(fileA, 'text');
      await pick(fileA, 'GBK');
      expect(confirm).not.toHaveBeenCalled();
      expect(readCalls()[1].args).toEqual({ path: fileA, encoding: 'GBK' });
    });

    it('reads nothing for an untitled document and keeps its encoding', async () => {
      const confirm = answerConfirm(true);
      const name = '未保存文档1.md';
      useAppStore.setState({ openFiles: [name], activeFile: name, unsavedFiles: { [name]: '' } });
      render(<EditorHost />);
      doc.unsaved = true;
      await pick(name, 'GBK');
      expect(confirm).not.toHaveBeenCalled();
      expect(commands.pending).toEqual([]);
      expect(useAppStore.getState().fileEncodings[name]).toBe('UTF-8');
    });
  });

  it('inserts text at the source editor\'s caret without replacing its selection', async () => {
    useAppStore.setState({ isSourceMode: true });
    await showLoaded(fileA, 'abcd');
    const view = doc.sourceView as EditorView;
    act(() => view.dispatch({ selection: { anchor: 1, head: 3 } }));
    send('editor:insert-text', { text: '![](x.png)' });
    expect(view.state.doc.toString()).toBe('abc![](x.png)d');
    expect(view.state.selection.main.head).toBe(13);
    expect(doc.text).toBe('abc![](x.png)d');
  });

  it('inserts text through the WYSIWYG editor itself, never at a page selection', async () => {
    await showLoaded(fileA, 'text');
    shown.inserted = [];
    const outside = document.body.appendChild(document.createElement('p'));
    outside.textContent = 'tab';
    window.getSelection()?.collapse(outside.firstChild, 1);
    send('editor:insert-text', { text: '![shot](.assets/a.png)' });
    expect(outside.textContent).toBe('tab');
    expect(shown.inserted).toEqual(['![shot](.assets/a.png)']);
    outside.remove();
  });
});

describe('EditorHost zoom and scrolling', () => {
  it.each([
    [200, -100, true, 200],
    [190, -100, true, 200],
    [60, 100, true, 60],
    [100, 1, true, 90],
    [100, -1, true, 110],
    [100, -100, false, 100],
  ])('at zoom %i a wheel delta of %i with Ctrl %s gives %i', async (zoom, deltaY, ctrlKey, expected) => {
    useAppStore.setState({ zoom });
    await showLoaded(fileA, 'text');
    const area = scrollWrapper().parentElement as HTMLElement;
    const notPrevented = fireEvent.wheel(area, { deltaY, ctrlKey });
    expect(useAppStore.getState().zoom).toBe(expected);
    expect(notPrevented).toBe(!ctrlKey);
  });

  it('ignores the Meta key on the wheel', async () => {
    await showLoaded(fileA, 'text');
    fireEvent.wheel(scrollWrapper(), { deltaY: -100, metaKey: true });
    expect(useAppStore.getState().zoom).toBe(100);
  });

  it('scales and sizes the wrapper to the zoom and lets only the WYSIWYG mode scroll it', async () => {
    useAppStore.setState({ zoom: 125, editorFontSize: 18, editorPageWidth: 700 });
    await showLoaded(fileA, 'text');
    const style = scrollWrapper().style;
    expect([style.transform, style.width, style.height, style.overflow]).toEqual(['scale(1.25)', '80%', '80%', 'auto']);
    expect(style.getPropertyValue('--editor-font-size')).toBe('18px');
    expect(style.getPropertyValue('--editor-page-width')).toBe('700px');
    act(() => useAppStore.getState().toggleSourceMode());
    expect(scrollWrapper().style.overflow).toBe('hidden');
  });

  it('hands the scroll ratio across a mode switch, reading the source pane when leaving source mode', async () => {
    await showLoaded(fileA, 'text');
    expect(shown.wysiwyg?.scrollPosRef.current).toBe(-1);
    setScrollBox(scrollWrapper(), { scrollTop: 500, scrollHeight: 2000, clientHeight: 1000 });
    act(() => useAppStore.getState().toggleSourceMode());
    await act(() => vi.dynamicImportSettled());
    expect(shown.source?.scrollPosRef.current).toBe(0.5);

    setScrollBox(screen.getByTestId('source-pane'), { scrollTop: 300, scrollHeight: 1400, clientHeight: 1000 });
    act(() => useAppStore.getState().toggleSourceMode());
    expect(shown.wysiwyg?.scrollPosRef.current).toBe(0.75);
    // The editor kept from before takes the source pane's place too.
    expect(scrollWrapper().scrollTop).toBe(750);
  });

  it('centres the source editor\'s active line after a click in typewriter mode', async () => {
    const scrollIntoView = vi.fn();
    Element.prototype.scrollIntoView = scrollIntoView;
    useAppStore.setState({ isSourceMode: true, typewriterMode: true });
    await showLoaded(fileA, 'one\ntwo');
    const area = scrollWrapper().closest('.typewriter-mode') as HTMLElement;
    expect(area).not.toBeNull();
    const line = document.createElement('div');
    line.className = 'cm-activeLine';
    screen.getByTestId('source-pane').append(line);
    fireEvent.click(area);
    await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
    expect(scrollIntoView).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
  });
});
