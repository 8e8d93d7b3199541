import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ExportDialogProps } from '../../ui/export/ExportDialog';
import { AppShell } from '../../ui/shell/AppShell';
import { useToastStore } from '../../ui/kit/toastStore';
import type { TemplateManagerDialogProps } from '../../ui/workspace/TemplateManagerDialog';
import { useAppStore } from '../../ui/store/useAppStore';

// The latest props the shell gave the two dialogs.
const dialogs = vi.hoisted(() => ({
  exportProps: null as ExportDialogProps | null,
  templateProps: null as TemplateManagerDialogProps | null,
}));

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn(async () => null) }));
vi.mock('../../ui/shell/errorLog', () => ({ installErrorLog: vi.fn() }));
vi.mock('../../ui/editor/document/documentState', async () => {
  const { useAppStore: store } = await import('../../ui/store/useAppStore');
  return { saveActiveDocument: vi.fn(), openNewDocument: () => store.getState().newFile() };
});
vi.mock('../../ui/shell/Toolbar', () => ({ Toolbar: () => null }));
vi.mock('../../ui/shell/ActivityBar', () => ({ ActivityBar: () => null }));
vi.mock('../../ui/shell/StatusBar', () => ({ StatusBar: () => null }));
// The shell is under test, not the document it shows.
vi.mock('../../ui/editor/EditorHost', () => ({ EditorHost: () => null }));
vi.mock('../../ui/export/ExportDialog', () => ({
  ExportDialog: (props: ExportDialogProps) => {
    dialogs.exportProps = props;
    return <p data-testid="export-dialog">{props.open && props.filePath ? 'shown' : 'hidden'}</p>;
  },
}));
vi.mock('../../ui/workspace/TemplateManagerDialog', () => ({
  TemplateManagerDialog: (props: TemplateManagerDialogProps) => {
    dialogs.templateProps = props;
    return null;
  },
}));

const { saveActiveDocument } = await import('../../ui/editor/document/documentState');

const initialStore = useAppStore.getState();
const historyEvents: string[] = [];
const recordHistoryEvent = (event: Event) => historyEvents.push(event.type);

beforeAll(() => {
  window.addEventListener('editor:undo', recordHistoryEvent);
  window.addEventListener('editor:redo', recordHistoryEvent);
});

afterAll(() => {
  window.removeEventListener('editor:undo', recordHistoryEvent);
  window.removeEventListener('editor:redo', recordHistoryEvent);
});

beforeEach(async () => {
  historyEvents.length = 0;
  vi.mocked(saveActiveDocument).mockClear();
  // A fixed theme: the page has no system colour preference to ask.
  useAppStore.setState({ ...initialStore, activeTheme: 'light' }, true);
  useToastStore.setState({ toast: null });
  render(<AppShell />);
  // The overlays are mounted once all five modules have loaded; the first
  // test pays for loading them.
  await screen.findByTestId('export-dialog', {}, { timeout: 5_000 });
});

afterEach(() => {
  cleanup();
});

// What a key press made the shell do.
function effects(): string[] {
  const saves = vi.mocked(saveActiveDocument).mock.calls.map(() => 'save');
  const newDocuments = useAppStore.getState().openFiles.map(() => 'new document');
  const exports = dialogs.exportProps?.open ? ['export'] : [];
  return [...saves, ...newDocuments, ...exports, ...historyEvents];
}

// A press in a focused editor that has already handled it with its own history.
function pressInHandlingEditor(init: KeyboardEventInit): boolean {
  const editor = document.body.appendChild(document.createElement('div'));
  editor.addEventListener('keydown', (event) => event.preventDefault());
  const notPrevented = fireEvent.keyDown(editor, init);
  editor.remove();
  return notPrevented;
}

describe('global shortcuts', () => {
  it.each<[string, KeyboardEventInit, string[]]>([
    ['Ctrl+S', { key: 's', ctrlKey: true }, ['save']],
    ['Meta+S', { key: 's', metaKey: true }, ['save']],
    ['Ctrl+N', { key: 'n', ctrlKey: true }, ['new document']],
    ['Meta+N', { key: 'n', metaKey: true }, ['new document']],
    ['Ctrl+Z', { key: 'z', ctrlKey: true }, ['editor:undo']],
    ['Meta+Z under Caps Lock', { key: 'Z', metaKey: true }, ['editor:undo']],
    ['Ctrl+Y', { key: 'y', ctrlKey: true }, ['editor:redo']],
    ['Ctrl+Shift+Y', { key: 'Y', ctrlKey: true, shiftKey: true }, ['editor:redo']],
  ])('%s does its one thing and prevents the default action', (_name, init, expected) => {
    const notPrevented = fireEvent.keyDown(document.body, init);
    expect(effects()).toStrictEqual(expected);
    expect(notPrevented).toBe(false);
  });

  it.each<[string, KeyboardEventInit]>([
    ['Ctrl+Shift+S', { key: 'S', ctrlKey: true, shiftKey: true }],
    ['Ctrl+Shift+Z', { key: 'Z', ctrlKey: true, shiftKey: true }],
    ['Ctrl+Shift+N', { key: 'N', ctrlKey: true, shiftKey: true }],
    ['Alt+S', { key: 's', altKey: true }],
    ['S', { key: 's' }],
  ])('%s does nothing and keeps the default action', (_name, init) => {
    const notPrevented = fireEvent.keyDown(document.body, init);
    expect(effects()).toStrictEqual([]);
    expect(notPrevented).toBe(true);
  });

  // Quick open, mounted by the shell, takes these for itself.
  it.each<[string, KeyboardEventInit]>([
    ['Ctrl+E', { key: 'e', ctrlKey: true }],
    ['Ctrl+P', { key: 'p', ctrlKey: true }],
  ])('%s opens quick open only, preventing the default action', async (_name, init) => {
    const notPrevented = fireEvent.keyDown(document.body, init);
    expect(effects()).toStrictEqual([]);
    expect(notPrevented).toBe(false);
    expect(await screen.findByTestId('quick-open')).toBeTruthy();
  });

  it.each<[string, KeyboardEventInit, string[]]>([
    ['Ctrl+Z is left alone', { key: 'z', ctrlKey: true }, []],
    ['Ctrl+Y is left alone', { key: 'y', ctrlKey: true }, []],
    ['Ctrl+S still saves', { key: 's', ctrlKey: true }, ['save']],
  ])('a press the focused editor already handled: %s', (_name, init, expected) => {
    pressInHandlingEditor(init);
    expect(effects()).toStrictEqual(expected);
  });

  it('each press of Ctrl+Z asks for exactly one step', () => {
    for (let press = 0; press < 3; press += 1) fireEvent.keyDown(window, { key: 'z', ctrlKey: true });
    expect(historyEvents).toStrictEqual(['editor:undo', 'editor:undo', 'editor:undo']);
  });
});

type ExportRoute = 'Ctrl+Shift+E' | 'export:open';

function requestExport(route: ExportRoute): void {
  act(() => {
    if (route === 'Ctrl+Shift+E') fireEvent.keyDown(window, { key: 'E', ctrlKey: true, shiftKey: true });
    else window.dispatchEvent(new CustomEvent('export:open'));
  });
}

const openDocument = (path: string) => act(() => useAppStore.getState().openFile(path));
const exportDialog = () => screen.getByTestId('export-dialog').textContent;

describe('the export dialog', () => {
  it.each<ExportRoute>(['Ctrl+Shift+E', 'export:open'])('opens on %s for the active document', (route) => {
    openDocument('C:\\Notes\\plan.md');
    requestExport(route);
    expect(dialogs.exportProps).toMatchObject({ open: true, filePath: 'C:\\Notes\\plan.md' });
    expect(exportDialog()).toBe('shown');
  });

  it.each<ExportRoute>(['Ctrl+Shift+E', 'export:open'])(
    'asked for on %s with no document open does not pop up once one opens',
    (route) => {
      requestExport(route);
      openDocument('C:\\Notes\\plan.md');
      expect(dialogs.exportProps).toMatchObject({ open: false, filePath: 'C:\\Notes\\plan.md' });
      expect(exportDialog()).toBe('hidden');
    },
  );

  it('closes when the dialog asks to', () => {
    openDocument('/plan.md');
    requestExport('export:open');
    act(() => dialogs.exportProps?.onClose());
    expect(exportDialog()).toBe('hidden');
  });

  it.each<[string, () => void, { kind: string; text: string }]>([
    ['a PDF export', () => dialogs.exportProps?.onSuccess('/out/plan.pdf', 'pdf'), { kind: 'success', text: '导出成功: PDF: /out/plan.pdf' }],
    ['an HTML export', () => dialogs.exportProps?.onSuccess('C:\\out\\plan.html', 'html'), { kind: 'success', text: '导出成功: HTML: C:\\out\\plan.html' }],
    ['a failure', () => dialogs.exportProps?.onError('导出失败: disk full'), { kind: 'error', text: '导出失败: disk full' }],
  ])('reports %s in a toast', (_name, report, toast) => {
    act(report);
    expect(useToastStore.getState().toast).toMatchObject(toast);
    expect(screen.getByTestId('toast').textContent).toBe(toast.text);
  });
});

describe('the template manager', () => {
  it('opens on "templates:open" and closes when it asks to', () => {
    expect(dialogs.templateProps?.isOpen).toBe(false);
    act(() => void window.dispatchEvent(new CustomEvent('templates:open')));
    expect(dialogs.templateProps?.isOpen).toBe(true);
    act(() => dialogs.templateProps?.onClose());
    expect(dialogs.templateProps?.isOpen).toBe(false);
  });
});
