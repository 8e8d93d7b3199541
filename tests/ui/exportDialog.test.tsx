import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { recordRead, savedTexts, setDocumentPath, setDocumentText } from '../../ui/editor/document/documentState';
import { ExportDialog } from '../../ui/export/ExportDialog';
import { exportDefaultPath, failureMessage, withPageEnding } from '../../ui/export/exportPaths';
import { contentDigest } from '../../ui/lib/contentDigest';
import { invoke } from '../../ui/lib/invoke';
import { useToastStore } from '../../ui/kit/toastStore';
import { useAppStore } from '../../ui/store/useAppStore';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

const invokeMock = vi.mocked(invoke);
const initialStore = useAppStore.getState();

describe('suggested file name', () => {
  it.each([
    ['C:\\docs\\Plan.MD', 'Plan.html'],
    ['C:/a/b.markdown', 'b.html'],
    ['/home/u/notes/', 'export.html'],
    ['C:\\docs\\', 'export.html'],
    ['/home/u/notes.txt', 'notes.txt.html'],
    ['/home/u/page.mdx', 'page.html'],
    ['/home/u/twice.md.md', 'twice.md.html'],
    ['/home/u/报告.Markdown', '报告.html'],
    ['mixed\\sep/last.md', 'last.html'],
    ['.md', '.html'],
  ])('%s suggests %s', (filePath, expected) => {
    expect(exportDefaultPath(filePath, 'html')).toBe(expected);
  });
});

describe('chosen path', () => {
  it.each([
    ['/out/page', '/out/page.html'],
    ['/out/page.HTML', '/out/page.HTML'],
    ['/out/page.htm', '/out/page.htm'],
    ['/out.html/page', '/out.html/page.html'],
    ['/out/page.md', '/out/page.md.html'],
  ])('%s is saved as %s', (chosen, expected) => {
    expect(withPageEnding(chosen)).toBe(expected);
  });
});

describe('failure message', () => {
  it.each([
    ['IO error: x', 'IO error: x'],
    [new Error('boom'), 'boom'],
    [{ message: '' }, '{"message":""}'],
    [{ code: 7 }, '{"code":7}'],
    [null, 'null'],
  ])('%o reads %s', (reason, expected) => {
    expect(failureMessage(reason)).toBe(expected);
  });
});

const onDiskDigest = contentDigest('on disk\n');

describe('ExportDialog', () => {
  let saveAnswer: string | null;
  let failing: Record<string, string>;

  beforeEach(() => {
    saveAnswer = '/out/chosen';
    failing = {};
    useAppStore.setState(initialStore, true);
    useToastStore.setState({ toast: null });
    invokeMock.mockReset();
    invokeMock.mockImplementation(async (command: string) => {
      if (failing[command]) throw failing[command];
      if (command === 'plugin:dialog|save') return saveAnswer;
      if (command === 'export_html') return '<html>page</html>';
      if (command === 'export_print_html') return '<html>print</html>';
      if (command === 'read_file_with_encoding') return { content: 'on disk\n', encoding: 'UTF-8', confidence: 1, lossy: false, digest: onDiskDigest };
      return null;
    });
  });
  afterEach(() => {
    cleanup();
    setDocumentPath(null);
    setDocumentText('');
    savedTexts.clear();
  });

  const commands = () => invokeMock.mock.calls.map(([command, args]) => [command, args]);

  function show(filePath: string | null = '/docs/Plan.md') {
    const props = { onClose: vi.fn(), onSuccess: vi.fn(), onError: vi.fn() };
    const view = render(<ExportDialog open filePath={filePath} {...props} />);
    return { ...props, view };
  }

  async function exportAs(format: 'pdf' | 'html') {
    fireEvent.click(screen.getByTestId(`export-format-${format}`));
    await act(async () => {
      fireEvent.click(screen.getByTestId('export-confirm-btn'));
    });
  }

  it('shows nothing while closed or without a document', () => {
    render(<ExportDialog open={false} filePath="/docs/a.md" onClose={() => {}} onSuccess={() => {}} onError={() => {}} />);
    render(<ExportDialog open filePath={null} onClose={() => {}} onSuccess={() => {}} onError={() => {}} />);
    expect(screen.queryByTestId('export-dialog')).toBeNull();
  });

  it('a second click on the selected format clears it and hides the confirm button', () => {
    show();
    expect(screen.queryByTestId('export-confirm-btn')).toBeNull();
    fireEvent.click(screen.getByTestId('export-format-pdf'));
    expect(screen.getByTestId('export-confirm-btn').textContent).toBe('开始导出');
    fireEvent.click(screen.getByTestId('export-format-pdf'));
    expect(screen.queryByTestId('export-confirm-btn')).toBeNull();
  });

  it('PDF saves the print page under the chosen name with ".html" and opens it', async () => {
    const { onSuccess, onClose, onError } = show('C:\\docs\\Plan.MD');
    await exportAs('pdf');
    expect(commands()).toEqual([
      ['plugin:dialog|save', { options: { defaultPath: 'Plan.html', filters: [{ name: 'PDF', extensions: ['html'] }] } }],
      ['export_print_html', { filePath: 'C:\\docs\\Plan.MD' }],
      ['save_export', { path: '/out/chosen.html', content: '<html>print</html>' }],
      ['open_file', { path: '/out/chosen.html' }],
    ]);
    expect(onSuccess).toHaveBeenCalledWith('/out/chosen.html', 'pdf');
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(onError).not.toHaveBeenCalled();
    expect(useToastStore.getState().toast?.kind).toBe('success');
  });

  it('HTML saves the export page and opens nothing', async () => {
    saveAnswer = '/out/page.html';
    const { onSuccess } = show('/docs/Plan.md');
    await exportAs('html');
    expect(commands().slice(1)).toEqual([
      ['export_html', { filePath: '/docs/Plan.md' }],
      ['save_export', { path: '/out/page.html', content: '<html>page</html>' }],
    ]);
    expect(onSuccess).toHaveBeenCalledWith('/out/page.html', 'html');
  });

  it('a failed step ends the export, reports its text and keeps the dialog open', async () => {
    failing.save_export = 'IO error: No space left on device (os error 28)';
    const { onSuccess, onClose, onError } = show();
    await exportAs('pdf');
    expect(commands().map(([command]) => command)).toEqual(['plugin:dialog|save', 'export_print_html', 'save_export']);
    const text = '导出失败: IO error: No space left on device (os error 28)';
    expect(onError).toHaveBeenCalledWith(text);
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text });
    expect(onSuccess).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(screen.getByTestId('export-confirm-btn').textContent).toBe('开始导出');
  });

  it('cancelling the save dialog exports nothing and reports nothing', async () => {
    saveAnswer = null;
    const { onError, onClose } = show();
    await exportAs('html');
    expect(commands().map(([command]) => command)).toEqual(['plugin:dialog|save']);
    expect(onError).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
    expect(useToastStore.getState().toast).toBeNull();
  });

  it('an untitled document asks to be saved first instead of reading a file of its name', async () => {
    useAppStore.setState({ unsavedFiles: { '未保存文档1.md': 'text' }, activeFile: '未保存文档1.md' });
    const { onError } = show('未保存文档1.md');
    await exportAs('html');
    expect(invokeMock).not.toHaveBeenCalled();
    expect(onError).toHaveBeenCalledWith('导出失败: 请先保存文档');
  });

  describe('an edit not on disk yet', () => {
    beforeEach(() => {
      useAppStore.setState({ activeFile: '/docs/Plan.md' });
      setDocumentPath('/docs/Plan.md');
      savedTexts.set('/docs/Plan.md', 'on disk\n');
      recordRead('/docs/Plan.md', { lossy: false, digest: onDiskDigest });
      setDocumentText('on disk\ntyped\n');
    });

    it('is saved, after the check for a change on disk, before the export reads the file', async () => {
      const { onSuccess } = show('/docs/Plan.md');
      await exportAs('html');
      expect(commands().map(([command]) => command)).toEqual([
        'plugin:dialog|save',
        'read_file_with_encoding',
        'write_file',
        'export_html',
        'save_export',
      ]);
      expect(commands()[2]).toEqual(['write_file', { path: '/docs/Plan.md', content: 'on disk\ntyped\n', diskDigest: onDiskDigest }]);
      expect(onSuccess).toHaveBeenCalledWith('/out/chosen.html', 'html');
    });

    it('stops the export with the reason when it cannot be saved', async () => {
      failing.write_file = 'IO error: Permission denied (os error 13)';
      const { onSuccess, onError, onClose } = show('/docs/Plan.md');
      await exportAs('html');
      expect(commands().map(([command]) => command)).not.toContain('export_html');
      expect(onError).toHaveBeenCalledWith('导出失败: 文档的修改未能保存，未导出');
      expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: '导出失败: 文档的修改未能保存，未导出' });
      expect(onSuccess).not.toHaveBeenCalled();
      expect(onClose).not.toHaveBeenCalled();
    });
  });

  it('disables every button while an export runs', async () => {
    let finish: (page: string) => void = () => {};
    invokeMock.mockImplementation(async (command: string) => {
      if (command === 'plugin:dialog|save') return '/out/x.html';
      if (command === 'export_html') return new Promise<string>((resolve) => (finish = resolve));
      return null;
    });
    show();
    await exportAs('html');
    expect(screen.getByTestId('export-confirm-btn').textContent).toBe('导出中...');
    expect(screen.getAllByRole('button', { hidden: true }).filter((b) => b.hasAttribute('data-testid')).every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    await act(async () => finish('<p/>'));
    expect(useToastStore.getState().toast?.kind).toBe('success');
  });
});
