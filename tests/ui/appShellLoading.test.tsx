import { act, cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AppShell } from '../../ui/shell/AppShell';
import { useAppStore } from '../../ui/store/useAppStore';

// Modules that stay loading until their test lets them in.
const gates = vi.hoisted(() => {
  const gate = () => {
    let open = () => {};
    const opened = new Promise<void>((resolve) => {
      open = resolve;
    });
    return { opened, open };
  };
  return { fileTree: gate(), quickOpen: gate(), pdfViewer: gate() };
});

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn(async () => null) }));
vi.mock('../../ui/shell/errorLog', () => ({ installErrorLog: vi.fn() }));
vi.mock('../../ui/editor/EditorHost', () => ({ EditorHost: () => <p>editor host</p> }));
vi.mock('../../ui/workspace/FileTree', async () => {
  await gates.fileTree.opened;
  return { FileTree: () => <p>file tree</p> };
});
vi.mock('../../ui/viewers/PdfViewer', async () => {
  await gates.pdfViewer.opened;
  return { PdfViewer: () => <p>pdf view</p> };
});
vi.mock('../../ui/workspace/QuickOpen', async () => {
  await gates.quickOpen.opened;
  return { QuickOpen: () => <p>quick open</p> };
});
vi.mock('../../ui/editor/palette/CommandPalette', () => ({ CommandPalette: () => <p>command palette</p> }));
vi.mock('../../ui/export/ExportDialog', () => ({ ExportDialog: () => <p>export dialog</p> }));
vi.mock('../../ui/workspace/TemplateManagerDialog', () => ({ TemplateManagerDialog: () => <p>template manager</p> }));

const initialStore = useAppStore.getState();
const overlayTexts = ['command palette', 'quick open', 'export dialog', 'template manager'];
const mountedOverlays = () => overlayTexts.filter((text) => screen.queryByText(text));

beforeEach(() => {
  // A fixed theme: the page has no system colour preference to ask.
  useAppStore.setState({ ...initialStore, activeTheme: 'light' }, true);
});

afterEach(() => {
  cleanup();
});

describe('modules loaded on first use', () => {
  it('show the panel placeholder in the side panel until the panel has loaded', async () => {
    render(<AppShell />);
    await act(async () => {});
    expect(within(screen.getByTestId('sidebar')).getByText('加载中...')).toBeDefined();
    gates.fileTree.open();
    expect(await within(screen.getByTestId('sidebar')).findByText('file tree')).toBeDefined();
    expect(within(screen.getByTestId('sidebar')).queryByText('加载中...')).toBeNull();
  });

  it('show the panel placeholder in the content area until the view has loaded', async () => {
    useAppStore.setState({ openFiles: ['/papers/paper.pdf'], activeFile: '/papers/paper.pdf' });
    render(<AppShell />);
    await act(async () => {});
    const content = screen.getByTestId('main-content');
    expect(within(content).getByText('加载中...')).toBeDefined();
    gates.pdfViewer.open();
    expect(await within(content).findByText('pdf view')).toBeDefined();
    expect(within(content).queryByText('加载中...')).toBeNull();
  });

  it('mount none of the overlays until all five have loaded', async () => {
    render(<AppShell />);
    await Promise.all([
      import('../../ui/editor/palette/CommandPalette'),
      import('../../ui/export/ExportDialog'),
      import('../../ui/workspace/TemplateManagerDialog'),
      import('../../ui/shell/ToastContainer'),
    ]);
    await act(async () => {});
    expect(mountedOverlays()).toStrictEqual([]);
    gates.quickOpen.open();
    await screen.findByText('quick open');
    expect(mountedOverlays()).toStrictEqual(overlayTexts);
  });
});
