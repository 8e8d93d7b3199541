import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppShell } from '../../ui/shell/AppShell';
import { useAppStore } from '../../ui/store/useAppStore';

// A panel that fails while rendering, to see what the failure replaces.
const failing = vi.hoisted(() => ({ outline: false }));

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn(async () => null) }));
vi.mock('../../ui/shell/errorLog', () => ({ installErrorLog: vi.fn() }));
vi.mock('../../ui/workspace/FileTree', () => ({ FileTree: () => <p>file tree</p> }));
vi.mock('../../ui/editor/outline/OutlinePanel', () => ({
  OutlinePanel: () => {
    if (failing.outline) throw new Error('outline broke');
    return <p>outline panel</p>;
  },
}));
vi.mock('../../ui/search/SearchPanel', () => ({ SearchPanel: () => <p>search panel</p> }));
vi.mock('../../ui/editor/EditorHost', () => ({ EditorHost: () => <p>editor host</p> }));
vi.mock('../../ui/viewers/PdfViewer', () => ({ PdfViewer: ({ filePath }: { filePath: string }) => <p>pdf view of {filePath}</p> }));
vi.mock('../../ui/viewers/EpubViewer', () => ({ EpubViewer: ({ filePath }: { filePath: string }) => <p>epub view of {filePath}</p> }));

const initialStore = useAppStore.getState();
const panelTexts = ['file tree', 'outline panel', 'search panel'];
const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});

beforeEach(() => {
  failing.outline = false;
  consoleError.mockClear();
  // A fixed theme: the page has no system colour preference to ask.
  useAppStore.setState({ ...initialStore, activeTheme: 'light' }, true);
});

afterEach(() => {
  cleanup();
});

async function mountShell() {
  render(<AppShell />);
  await screen.findByText('file tree');
}

const sidebar = () => screen.getByTestId('sidebar');
const panelBox = () => sidebar().querySelector<HTMLElement>('.sidebar-content');
const resizer = () => screen.queryByRole('separator');

interface SidePanelView {
  hostWidth: string;
  boxWidth: string | undefined;
  visible: boolean;
  // The text of the panel mounted in the box, shown or not.
  mounted: string | null;
  resizer: boolean;
}

// The side panel as the user sees it.
function sidePanel(): SidePanelView {
  const mounted = panelTexts.filter((text) => within(sidebar()).queryByText(text));
  return {
    hostWidth: sidebar().style.width,
    boxWidth: panelBox()?.style.width,
    visible: panelBox()?.style.opacity === '1',
    mounted: mounted[0] ?? null,
    resizer: resizer() !== null,
  };
}

const shown = (panel: string): SidePanelView => ({ hostWidth: '304px', boxWidth: '256px', visible: true, mounted: panel, resizer: true });
const collapsed = (panel: string | null): SidePanelView => ({ hostWidth: '48px', boxWidth: '0px', visible: false, mounted: panel, resizer: false });

type Click = '文件' | '大纲' | '搜索' | 'sidebar button';

async function click(target: Click) {
  if (target === 'sidebar button') fireEvent.click(screen.getByTitle('切换侧边栏'));
  else fireEvent.click(within(sidebar()).getByRole('button', { name: target }));
  await act(async () => {});
}

describe('the layout', () => {
  it('carries its test ids and shows the file browser and the editor host at a first start', async () => {
    await mountShell();
    const root = screen.getByTestId('app-root');
    expect(within(root).getByTestId('sidebar').tagName).toBe('ASIDE');
    expect(within(root).getByTestId('main-content').tagName).toBe('MAIN');
    expect(within(screen.getByTestId('main-content')).getByTestId('status-bar')).toBeDefined();
    expect(sidePanel()).toStrictEqual(shown('file tree'));
    expect(screen.getByText('editor host')).toBeDefined();
  });
});

describe('the side panel', () => {
  it.each<[string, Click[], SidePanelView]>([
    ['a click on the selected tab collapses it to the bar', ['文件'], collapsed(null)],
    ['a second click on it shows it again', ['文件', '文件'], shown('file tree')],
    ['a click on another tab switches the panel', ['搜索'], shown('search panel')],
    ['the sidebar button closes it and keeps the panel mounted', ['sidebar button'], collapsed('file tree')],
    ['the sidebar button opens it again with the same panel', ['大纲', 'sidebar button', 'sidebar button'], shown('outline panel')],
    ['closed on "outline", a click on "search" opens the search panel', ['大纲', 'sidebar button', '搜索'], shown('search panel')],
    ['closed on "outline", a click on "outline" opens with no tab', ['大纲', 'sidebar button', '大纲'], collapsed(null)],
    ['open with no tab, the sidebar button first only closes', ['文件', 'sidebar button'], collapsed(null)],
    ['open with no tab, the sidebar button twice brings back the files', ['文件', 'sidebar button', 'sidebar button'], shown('file tree')],
  ])('%s', async (_name, clicks, expected) => {
    await mountShell();
    for (const target of clicks) await click(target);
    expect(sidePanel()).toStrictEqual(expected);
  });

  it('keeps the width the column has while the box animates', async () => {
    act(() => useAppStore.setState({ sidebarWidth: 300 }));
    await mountShell();
    await click('sidebar button');
    expect(panelBox()?.querySelector<HTMLElement>('.flex-col')?.style.width).toBe('300px');
  });

  it('keeps a failure panel when another tab is chosen, until Retry', async () => {
    await mountShell();
    failing.outline = true;
    await click('大纲');
    expect(within(sidebar()).getByText('出了点问题')).toBeDefined();
    await click('搜索');
    expect(within(sidebar()).getByText('出了点问题')).toBeDefined();
    expect(screen.getByText('editor host')).toBeDefined();
    fireEvent.click(within(sidebar()).getByRole('button', { name: '重试' }));
    await screen.findByText('search panel');
  });
});

describe('the resizer', () => {
  it.each<[number[], number]>([
    [[230], 286],
    [[400], 456],
    [[400, 150], 206],
    [[100], 160],
    [[1000], 480],
    [[1000, 320], 376],
    [[-500, 260], 316],
  ])('pressed at 200 px and moved through %o sets %i px', async (moves, width) => {
    await mountShell();
    const strip = resizer();
    if (!strip) throw new Error('no resizer');
    fireEvent.mouseDown(strip, { clientX: 200 });
    for (const clientX of moves) fireEvent.mouseMove(document, { clientX });
    expect(useAppStore.getState().sidebarWidth).toBe(width);
    expect([document.body.style.cursor, document.body.style.userSelect]).toStrictEqual(['col-resize', 'none']);
    fireEvent.mouseUp(document);
    expect([document.body.style.cursor, document.body.style.userSelect]).toStrictEqual(['', '']);
    fireEvent.mouseMove(document, { clientX: 250 });
    expect(useAppStore.getState().sidebarWidth).toBe(width);
  });

  it('shows a stored width outside the limits as stored', async () => {
    act(() => useAppStore.setState({ sidebarWidth: 600 }));
    await mountShell();
    expect(sidePanel().boxWidth).toBe('600px');
  });
});

describe('the content area', () => {
  it.each<[string | null, string]>([
    [null, 'editor host'],
    ['C:\\Notes\\plan.md', 'editor host'],
    ['/papers/paper.pdf', 'pdf view of /papers/paper.pdf'],
    ['C:\\Books\\novel.epub', 'epub view of C:\\Books\\novel.epub'],
    ['/papers/PAPER.PDF', 'editor host'],
  ])('for %s shows the %s', async (activeFile, text) => {
    await mountShell();
    act(() => useAppStore.setState({ activeFile }));
    expect(await screen.findByText(text)).toBeDefined();
  });
});
