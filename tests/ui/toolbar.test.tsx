import { history, isolateHistory, redo, redoDepth, undo, undoDepth } from '@codemirror/commands';
import { EditorState, type Transaction } from '@codemirror/state';
import type { EditorView } from '@codemirror/view';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { EditorBinding } from '../../ui/editor/document/documentState';
import { Toolbar } from '../../ui/shell/Toolbar';
import { useAppStore } from '../../ui/store/useAppStore';

const page = vi.hoisted(() => ({
  sourceView: null as EditorView | null,
  binding: null as EditorBinding | null,
  calls: [] as string[],
}));

vi.mock('../../ui/editor/document/documentState', () => ({
  getSourceView: () => page.sourceView,
  getEditorBinding: () => page.binding,
  saveActiveDocument: () => page.calls.push('saveActiveDocument'),
  autoSaveActiveDocument: () => page.calls.push('autoSaveActiveDocument'),
}));

vi.mock('../../ui/shell/AboutDialog', () => ({
  AboutDialog: ({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) =>
    isOpen ? <button onClick={onClose}>close About</button> : null,
}));

vi.mock('../../ui/shell/SettingsDialog', () => ({
  SettingsDialog: ({ isOpen, onClose }: { isOpen: boolean; onClose: () => void }) =>
    isOpen ? <button onClick={onClose}>close Settings</button> : null,
}));

const execCommand = vi.fn();
const log = (name: string) => () => {
  page.calls.push(name);
};

// A source editor's state with a real history holding `undoSteps` steps back
// and `redoSteps` forward, and the binding its editor registers.
function sourceHistory(undoSteps: number, redoSteps: number) {
  let state = EditorState.create({ extensions: history() });
  const target = {
    get state() {
      return state;
    },
    dispatch: (transaction: Transaction) => {
      state = transaction.state;
    },
  };
  const edit = () =>
    target.dispatch(state.update({ changes: { from: state.doc.length, insert: 'x' }, annotations: isolateHistory.of('full') }));
  for (let step = 0; step < undoSteps + redoSteps; step += 1) edit();
  for (let step = 0; step < redoSteps; step += 1) undo(target);
  const binding = {
    flushChanges: vi.fn(),
    undo: vi.fn(() => undo(target)),
    redo: vi.fn(() => redo(target)),
    historyDepths: () => ({ undo: undoDepth(target.state), redo: redoDepth(target.state) }),
  };
  return { view: target as unknown as EditorView, binding, edit };
}

// The source editor registers its view and its binding.
function showSource(undoSteps: number, redoSteps: number) {
  const source = sourceHistory(undoSteps, redoSteps);
  page.sourceView = source.view;
  page.binding = source.binding;
  return source;
}

// The WYSIWYG editor in the host's layer of the shown editor.
function showWysiwyg(editingRoot = '<div class="editor" contenteditable="true"></div>') {
  const layer = document.createElement('div');
  layer.setAttribute('data-shown-editor', '');
  const root = document.createElement('div');
  root.className = 'milkdown';
  root.innerHTML = editingRoot;
  layer.append(root);
  document.body.append(layer);
}

// The first render starts loading the two dialog modules; every later render
// finds them loaded.
async function renderToolbar() {
  const view = render(<Toolbar onToggleSidebar={log('onToggleSidebar')} onNewFile={log('onNewFile')} />);
  await act(() => vi.dynamicImportSettled());
  return view;
}

const button = (title: string) => screen.getByTitle(title) as HTMLButtonElement;
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const send = (eventName: string) => act(() => window.dispatchEvent(new CustomEvent(eventName)));
const historyState = () => ({ undo: !button('Undo').disabled, redo: !button('Redo').disabled });

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  // jsdom's frames run on a timer of their own, which a test's fake clock
  // strands for the tests after it; here a frame is a timer of the fake clock.
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => setTimeout(() => callback(performance.now()), 16));
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ locale: 'en' });
  page.sourceView = null;
  page.binding = null;
  page.calls = [];
  execCommand.mockReset();
  Object.defineProperty(document, 'execCommand', { configurable: true, value: execCommand });
});

afterEach(() => {
  cleanup();
  document.body.innerHTML = '';
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('Toolbar buttons', () => {
  it('lays out the bar left to right, icons only', async () => {
    await renderToolbar();
    const titles = screen.getAllByRole('button').map((element) => element.title);
    expect(titles).toEqual([
      'Toggle Sidebar',
      'New Document',
      'Save File',
      'Export Document',
      'Undo',
      'Redo',
      'Switch to Source Mode',
      'Typewriter Mode',
      'Focus Mode',
    ]);
    for (const element of screen.getAllByRole('button')) {
      expect(element.textContent).toBe('');
      expect(element.querySelector('svg')?.getAttribute('width')).toBe('18');
    }
  });

  it.each([
    ['Toggle Sidebar', ['onToggleSidebar']],
    ['New Document', ['onNewFile']],
    ['Save File', ['saveActiveDocument']],
    ['Export Document', ['export:open']],
    ['Switch to Source Mode', ['autoSaveActiveDocument', 'toggleSourceMode']],
    ['Typewriter Mode', ['toggleTypewriterMode']],
    ['Focus Mode', ['toggleFocusMode']],
  ])('%s calls %j', async (title, expected) => {
    useAppStore.setState({
      toggleSourceMode: log('toggleSourceMode'),
      toggleTypewriterMode: log('toggleTypewriterMode'),
      toggleFocusMode: log('toggleFocusMode'),
      toggleSidebar: log('toggleSidebar'),
      newFile: log('newFile'),
    });
    const exportRequest = log('export:open');
    window.addEventListener('export:open', exportRequest);
    await renderToolbar();
    fireEvent.click(button(title));
    window.removeEventListener('export:open', exportRequest);
    expect(page.calls).toEqual(expected);
  });

  it.each<[string, string | null, Record<string, string>, string]>([
    ['no document', null, {}, 'Save File'],
    ['an untitled document', '未保存文档1.md', { '未保存文档1.md': '' }, 'Save As'],
    ['a named document', 'C:\\Notes\\plan.md', { '未保存文档1.md': '' }, 'Save File'],
  ])('the save button with %s reads %s', async (_case, activeFile, unsavedFiles, title) => {
    useAppStore.setState({ activeFile, unsavedFiles });
    await renderToolbar();
    expect(screen.getAllByRole('button')[2].title).toBe(title);
  });

  it('takes its tooltips from the interface language', async () => {
    useAppStore.setState({ locale: 'zh', activeFile: 'u.md', unsavedFiles: { 'u.md': '' }, isSourceMode: true });
    await renderToolbar();
    expect(screen.getAllByRole('button').map((element) => element.title)).toEqual([
      '切换侧边栏',
      '新建文档',
      '另存为',
      '导出文档',
      '撤销',
      '重做',
      '切换到可视化编辑',
      '打字机模式',
      '专注模式',
    ]);
  });

  it.each([
    ['isSidebarOpen', true, 1],
    ['isSidebarOpen', false, 0],
  ] as const)('the sidebar icon with %s %s has %i filled pane', async (_field, isSidebarOpen, panes) => {
    useAppStore.setState({ isSidebarOpen });
    await renderToolbar();
    expect(button('Toggle Sidebar').querySelectorAll('[fill-opacity="0.4"]')).toHaveLength(panes);
  });
});

describe('Toolbar view toggles', () => {
  const onClasses = 'p-1.5 rounded-md transition-colors bg-primary/10 text-primary';
  const offClasses = 'p-1.5 rounded-md transition-colors text-muted-foreground hover:text-foreground hover:bg-muted';

  it.each([
    ['isSourceMode', 'Switch to Source Mode', 'Switch to WYSIWYG'],
    ['typewriterMode', 'Typewriter Mode', 'Typewriter Mode'],
    ['focusMode', 'Focus Mode', 'Focus Mode'],
  ] as const)('%s: a click highlights %s, the next one clears it', async (field, offTitle, onTitle) => {
    await renderToolbar();
    expect(button(offTitle).className).toBe(offClasses);
    fireEvent.click(button(offTitle));
    expect(useAppStore.getState()[field]).toBe(true);
    expect(button(onTitle).className).toBe(onClasses);
    expect(button(onTitle).getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(button(onTitle));
    expect(useAppStore.getState()[field]).toBe(false);
    expect(button(offTitle).getAttribute('aria-pressed')).toBe('false');
  });

  it('switches the source icon with the mode', async () => {
    await renderToolbar();
    const iconOff = button('Switch to Source Mode').innerHTML;
    fireEvent.click(button('Switch to Source Mode'));
    expect(button('Switch to WYSIWYG').innerHTML).not.toBe(iconOff);
  });
});

describe('Toolbar undo and redo state', () => {
  it('starts with both disabled', async () => {
    showSource(2, 2);
    useAppStore.setState({ activeFile: 'a.md' });
    await renderToolbar();
    expect(historyState()).toEqual({ undo: false, redo: false });
    expect(button('Undo').className).toBe('p-1.5 rounded-md transition-all duration-150 text-muted-foreground/25 cursor-not-allowed opacity-50');
  });

  it('counts the WYSIWYG editor as shown only once its editing root is in', async () => {
    useAppStore.setState({ activeFile: 'a.md' });
    showWysiwyg('');
    await renderToolbar();
    await advance(300);
    expect(historyState()).toEqual({ undo: false, redo: false });
  });

  it.each<[string, string | null, [number, number] | null, boolean, { undo: boolean; redo: boolean }]>([
    ['no document', null, [2, 2], true, { undo: false, redo: false }],
    ['a fresh source history', 'a.md', [0, 0], false, { undo: false, redo: false }],
    ['a source history with undo steps', 'a.md', [1, 0], false, { undo: true, redo: false }],
    ['a source history with redo steps', 'a.md', [0, 1], false, { undo: false, redo: true }],
    ['the source history, though WYSIWYG is in the page', 'a.md', [0, 0], true, { undo: false, redo: false }],
    ['the WYSIWYG editor', 'a.md', null, true, { undo: true, redo: true }],
    ['a reader', 'a.pdf', null, false, { undo: false, redo: false }],
  ])('with %s, 300 ms after mount', async (_case, activeFile, depths, wysiwyg, expected) => {
    useAppStore.setState({ activeFile });
    if (depths) showSource(...depths);
    if (wysiwyg) showWysiwyg();
    await renderToolbar();
    await advance(299);
    expect(historyState()).toEqual({ undo: false, redo: false });
    await advance(1);
    expect(historyState()).toEqual(expected);
  });

  it('draws an enabled button plainly', async () => {
    useAppStore.setState({ activeFile: 'a.md' });
    showWysiwyg();
    await renderToolbar();
    await advance(300);
    expect(button('Redo').className).toBe(
      'p-1.5 rounded-md transition-all duration-150 text-muted-foreground hover:text-foreground hover:bg-muted cursor-pointer',
    );
  });

  it('keeps polling every 300 ms', async () => {
    useAppStore.setState({ activeFile: 'a.md' });
    const source = showSource(0, 0);
    await renderToolbar();
    await advance(300);
    source.edit();
    await advance(299);
    expect(historyState().undo).toBe(false);
    await advance(1);
    expect(historyState().undo).toBe(true);
  });

  it('starts the polling over when the active document changes', async () => {
    useAppStore.setState({ activeFile: 'a.md' });
    await renderToolbar();
    await advance(200);
    showWysiwyg();
    act(() => useAppStore.setState({ activeFile: 'b.md' }));
    await advance(299);
    expect(historyState()).toEqual({ undo: false, redo: false });
    await advance(1);
    expect(historyState()).toEqual({ undo: true, redo: true });
  });

  it.each([
    [{ ctrlKey: true, key: 'z' }, true],
    [{ ctrlKey: true, key: 'y' }, true],
    [{ metaKey: true, key: 'z' }, true],
    [{ ctrlKey: true, shiftKey: true, key: 'Z' }, false],
    [{ key: 'z' }, false],
    [{ ctrlKey: true, key: 's' }, false],
  ])('reads the state 50 ms after the key %j: %s', async (keys, refreshed) => {
    useAppStore.setState({ activeFile: 'a.md' });
    const source = showSource(0, 0);
    await renderToolbar();
    await advance(300);
    source.edit();
    fireEvent.keyDown(window, keys);
    await advance(49);
    expect(historyState().undo).toBe(false);
    await advance(1);
    expect(historyState().undo).toBe(refreshed);
  });

  it('neither prevents nor stops the undo key', async () => {
    await renderToolbar();
    const event = new KeyboardEvent('keydown', { ctrlKey: true, key: 'z', cancelable: true });
    window.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    expect(execCommand).not.toHaveBeenCalled();
  });
});

describe('Toolbar undo and redo steps', () => {
  const trigger = {
    button: (step: 'undo' | 'redo') => fireEvent.click(button(step === 'undo' ? 'Undo' : 'Redo')),
    event: (step: 'undo' | 'redo') => send(`editor:${step}`),
  };
  // Each step through the toolbar's button and through the window event.
  const waysAndSteps = [
    ['button', 'undo'],
    ['button', 'redo'],
    ['event', 'undo'],
    ['event', 'redo'],
  ] as const;

  it.each(waysAndSteps)('the %s %s takes one step of the source history', async (via, step) => {
    useAppStore.setState({ activeFile: 'a.md' });
    const source = showSource(2, 2);
    await renderToolbar();
    await advance(300);
    trigger[via](step);
    expect(source.binding[step]).toHaveBeenCalledOnce();
    expect(source.binding[step === 'undo' ? 'redo' : 'undo']).not.toHaveBeenCalled();
    expect(execCommand).not.toHaveBeenCalled();
  });

  it.each(waysAndSteps)('the %s %s goes to the WYSIWYG editor\'s own history', async (via, step) => {
    useAppStore.setState({ activeFile: 'a.md' });
    showWysiwyg();
    page.binding = { flushChanges: vi.fn(), undo: vi.fn(), redo: vi.fn() };
    await renderToolbar();
    await advance(300);
    trigger[via](step);
    expect(page.binding[step]).toHaveBeenCalledOnce();
    expect(execCommand).not.toHaveBeenCalled();
  });

  it.each(waysAndSteps)('the %s %s runs the native command without a registered editor', async (via, step) => {
    useAppStore.setState({ activeFile: 'a.md' });
    showWysiwyg();
    await renderToolbar();
    await advance(300);
    trigger[via](step);
    expect(execCommand.mock.calls).toEqual([[step]]);
  });

  it('the events act even while the buttons are disabled', async () => {
    await renderToolbar();
    send('editor:undo');
    send('editor:redo');
    expect(execCommand.mock.calls).toEqual([['undo'], ['redo']]);
  });

  it('a disabled button takes no step', async () => {
    useAppStore.setState({ activeFile: 'a.md' });
    await renderToolbar();
    fireEvent.click(button('Undo'));
    expect(execCommand).not.toHaveBeenCalled();
  });

  it.each(['button', 'event'] as const)('after an undo by %s, redo is enabled 50 ms later', async (via) => {
    useAppStore.setState({ activeFile: 'a.md' });
    showSource(1, 0);
    await renderToolbar();
    await advance(300);
    expect(historyState()).toEqual({ undo: true, redo: false });
    trigger[via]('undo');
    await advance(49);
    expect(historyState()).toEqual({ undo: true, redo: false });
    await advance(1);
    expect(historyState()).toEqual({ undo: false, redo: true });
  });

  it('stops listening when it unmounts', async () => {
    const { unmount } = await renderToolbar();
    unmount();
    send('editor:undo');
    send('editor:redo');
    expect(execCommand).not.toHaveBeenCalled();
  });
});

describe('Toolbar dialogs', () => {
  const shown = () => screen.queryAllByRole('button', { name: /^close / }).map((element) => element.textContent);
  // The dialogs load once the first frame is painted: a frame passes on the
  // fake clock, and then the timer its callback set.
  const renderPainted = async () => {
    await renderToolbar();
    await advance(16);
    await advance(0);
    await act(() => vi.dynamicImportSettled());
  };

  it.each([
    ['open-about', ['close About']],
    ['open-settings', ['close Settings']],
  ])('%s shows its dialog until the dialog closes itself', async (eventName, dialogs) => {
    await renderPainted();
    expect(shown()).toEqual([]);
    await send(eventName);
    expect(shown()).toEqual(dialogs);
    await send(eventName);
    expect(shown()).toEqual(dialogs);
    fireEvent.click(screen.getByText(dialogs[0]));
    expect(shown()).toEqual([]);
  });

  it('shows both dialogs at once, About first, and closes each on its own', async () => {
    await renderPainted();
    await send('open-settings');
    await send('open-about');
    expect(shown()).toEqual(['close About', 'close Settings']);
    fireEvent.click(screen.getByText('close About'));
    expect(shown()).toEqual(['close Settings']);
  });
});
