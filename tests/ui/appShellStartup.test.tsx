import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppShell } from '../../ui/shell/AppShell';
import { useAppStore } from '../../ui/store/useAppStore';

// Every step of the mount sequence writes its name here.
const steps = vi.hoisted(() => [] as string[]);

vi.mock('../../ui/lib/invoke', () => ({
  invoke: vi.fn(async (cmd: string) => {
    steps.push(cmd);
    return null;
  }),
}));
vi.mock('../../ui/shell/errorLog', () => ({ installErrorLog: vi.fn(() => void steps.push('installErrorLog')) }));
vi.mock('../../ui/styles/theme', async () => {
  const { useEffect } = await import('react');
  return { useThemeApplication: () => useEffect(() => void steps.push('theme'), []) };
});
vi.mock('../../ui/shell/storageNotice', async () => {
  const { useEffect } = await import('react');
  return { useStorageNotices: () => useEffect(() => void steps.push('storage notices'), []) };
});
// The bars have listeners of their own; this file looks at the shell's only.
vi.mock('../../ui/shell/Toolbar', () => ({ Toolbar: () => null }));
vi.mock('../../ui/shell/ActivityBar', () => ({ ActivityBar: () => null }));
vi.mock('../../ui/shell/StatusBar', () => ({ StatusBar: () => null }));
// The shell is under test, not the document it shows.
vi.mock('../../ui/editor/EditorHost', () => ({ EditorHost: () => null }));

const { invoke } = await import('../../ui/lib/invoke');
const invokeMock = vi.mocked(invoke);
const { installErrorLog } = await import('../../ui/shell/errorLog');

const initialStore = useAppStore.getState();
const watchedWindowEvents = new Set(['keydown', 'export:open', 'templates:open']);
const realAddEventListener = window.addEventListener;
vi.spyOn(window, 'addEventListener').mockImplementation(function record(type, listener, options) {
  if (watchedWindowEvents.has(type)) steps.push(`listen ${type}`);
  realAddEventListener.call(window, type, listener, options);
});
const consoleInfo = vi.spyOn(console, 'info').mockImplementation(() => {});
const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

// Renders the shell and waits until the pending-file reply has been handled.
async function mountShell() {
  const view = render(<AppShell />);
  await act(async () => {});
  return view;
}

// The native side hands each waiting file out once, in order, then null.
function handOut(...paths: (string | null)[]): () => Promise<string | null> {
  const waiting = [...paths];
  return async () => waiting.shift() ?? null;
}

function replyWith(reply: () => Promise<unknown>) {
  invokeMock.mockImplementation(async (cmd: string) => {
    steps.push(cmd);
    return reply();
  });
}

beforeEach(() => {
  steps.length = 0;
  invokeMock.mockClear();
  vi.mocked(installErrorLog).mockClear();
  consoleInfo.mockClear();
  consoleError.mockClear();
  useAppStore.setState(initialStore, true);
  replyWith(async () => null);
});

afterEach(() => {
  cleanup();
});

describe('mounting the shell', () => {
  it('runs the start-up steps in their order', async () => {
    await mountShell();
    expect(steps).toStrictEqual([
      'installErrorLog',
      'theme',
      'listen keydown',
      'listen export:open',
      'listen templates:open',
      'get_pending_open_file',
      'storage notices',
    ]);
  });

  it('asks for the pending file once, with no arguments, however often it renders', async () => {
    const view = await mountShell();
    act(() => useAppStore.getState().setZoom(120));
    view.rerender(<AppShell />);
    await act(async () => {});
    expect(invokeMock.mock.calls).toStrictEqual([['get_pending_open_file']]);
    expect(installErrorLog).toHaveBeenCalledTimes(1);
  });
});

interface FileFields {
  openFiles: string[];
  activeFile: string | null;
  currentDir: string;
}

const files = (): FileFields => {
  const { openFiles, activeFile, currentDir } = useAppStore.getState();
  return { openFiles, activeFile, currentDir };
};

describe('the pending file', () => {
  it.each<[string, string | null, FileFields, FileFields]>([
    [
      'opens as the active tab in its folder',
      'C:\\Notes\\plan.md',
      { openFiles: [], activeFile: null, currentDir: '.' },
      { openFiles: ['C:\\Notes\\plan.md'], activeFile: 'C:\\Notes\\plan.md', currentDir: 'C:\\Notes' },
    ],
    [
      'joins the stored tabs and becomes active',
      '/home/ana/notes/plan.md',
      { openFiles: ['/a.md'], activeFile: '/a.md', currentDir: '/' },
      { openFiles: ['/a.md', '/home/ana/notes/plan.md'], activeFile: '/home/ana/notes/plan.md', currentDir: '/home/ana/notes' },
    ],
    [
      'already open becomes active without a second tab',
      'C:\\Notes\\plan.md',
      { openFiles: ['C:\\Notes\\plan.md', 'C:\\b.md'], activeFile: 'C:\\b.md', currentDir: 'C:\\' },
      { openFiles: ['C:\\Notes\\plan.md', 'C:\\b.md'], activeFile: 'C:\\Notes\\plan.md', currentDir: 'C:\\Notes' },
    ],
    [
      'that names a folder opens like a file in its parent',
      'C:\\Notes\\Archive',
      { openFiles: [], activeFile: null, currentDir: '.' },
      { openFiles: ['C:\\Notes\\Archive'], activeFile: 'C:\\Notes\\Archive', currentDir: 'C:\\Notes' },
    ],
    [
      'at the root keeps the current folder',
      '/plan.md',
      { openFiles: [], activeFile: null, currentDir: '/home' },
      { openFiles: ['/plan.md'], activeFile: '/plan.md', currentDir: '/home' },
    ],
    ['null opens nothing', null, { openFiles: ['/a.md'], activeFile: '/a.md', currentDir: '/' }, { openFiles: ['/a.md'], activeFile: '/a.md', currentDir: '/' }],
    ['empty opens nothing', '', { openFiles: [], activeFile: null, currentDir: '.' }, { openFiles: [], activeFile: null, currentDir: '.' }],
  ])('%s', async (_name, reply, before, after) => {
    useAppStore.setState(before);
    replyWith(handOut(reply));
    await mountShell();
    expect(files()).toStrictEqual(after);
    expect(consoleInfo.mock.calls).toStrictEqual(reply ? [['打开启动文件:', reply]] : []);
  });

  // Files handed over before the page listened have no event of their own.
  it('and those handed over before the page started open in their order, the last active', async () => {
    const next = handOut('/n/first.md', '/n/second.md', '/m/third.md');
    let drained!: () => void;
    const askedUntilNone = new Promise<void>((resolve) => (drained = resolve));
    // Only the query gets the files: the file browser, shown meanwhile,
    // lists its folder at a time the machine's load decides.
    invokeMock.mockImplementation(async (cmd: string) => {
      if (cmd !== 'get_pending_open_file') return null;
      const path = await next();
      if (path === null) drained();
      return path;
    });
    await mountShell();
    // The page asks once per file, each answer a turn of its own: wait for
    // the answer that says none is left, however long the machine takes.
    await act(() => askedUntilNone);
    expect(files()).toStrictEqual({ openFiles: ['/n/first.md', '/n/second.md', '/m/third.md'], activeFile: '/m/third.md', currentDir: '/m' });
    expect(invokeMock.mock.calls.filter(([cmd]) => cmd === 'get_pending_open_file')).toHaveLength(4);
  });

  it('handed over by a later start opens when the window is told', async () => {
    await mountShell();
    replyWith(handOut('/n/late.md'));
    await act(async () => void window.dispatchEvent(new Event('norvane:later-start')));
    expect(files()).toStrictEqual({ openFiles: ['/n/late.md'], activeFile: '/n/late.md', currentDir: '/n' });
  });

  it('is only reported on the console when the query fails', async () => {
    const before = { openFiles: ['/a.md'], activeFile: '/a.md', currentDir: '/' };
    useAppStore.setState(before);
    replyWith(async () => Promise.reject('bridge gone'));
    await mountShell();
    expect(files()).toStrictEqual(before);
    expect(consoleError.mock.calls).toContainEqual(['查询待打开文件失败:', 'bridge gone']);
    expect(consoleInfo).not.toHaveBeenCalled();
  });
});
