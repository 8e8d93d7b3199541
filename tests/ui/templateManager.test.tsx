import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/lib/invoke';
import { useAppStore } from '../../ui/store/useAppStore';
import { TemplateManagerDialog } from '../../ui/workspace/TemplateManagerDialog';
import { defaultTemplateText, insertVariable, templatePath, templatesFolder } from '../../ui/workspace/templateFiles';
import { FakeDisk } from './fileTreeDisk';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

const folder = './Templates';
let disk: FakeDisk;
let onClose: ReturnType<typeof vi.fn<() => void>>;

beforeEach(() => {
  disk = new FakeDisk().folder('.', []);
  vi.mocked(invoke).mockReset().mockImplementation(disk.answer as typeof invoke);
  onClose = vi.fn<() => void>();
  useAppStore.setState({ currentDir: '.', templatesDir: 'Templates', activeFile: null, openFiles: [], unsavedFiles: {} });
});
afterEach(cleanup);

const settle = () => act(async () => {});
const rows = () => screen.queryAllByTestId('template-row').map((row) => row.textContent);
const textArea = () => screen.getByTestId('template-text') as HTMLTextAreaElement;
const errorBox = () => screen.queryByRole('alert')?.textContent ?? null;
const nameInput = () => screen.getByTestId('template-name-input') as HTMLInputElement;
const button = (text: string) => screen.getByRole('button', { name: text });
const row = (name: string) => screen.getAllByTestId('template-row').find((candidate) => candidate.textContent === name)!;
const deleteButton = (name: string) => row(name).querySelector('button[title="删除模板"]')!;
const layer = () => screen.queryByTestId('template-delete-layer');
const escape = (target: Element = document.body) => fireEvent.keyDown(target, { key: 'Escape' });

async function showDialog() {
  const view = render(<TemplateManagerDialog isOpen onClose={onClose} />);
  await settle();
  return view;
}

async function createNamed(name: string) {
  fireEvent.click(button('新建模板'));
  fireEvent.change(nameInput(), { target: { value: name } });
  fireEvent.keyDown(nameInput(), { key: 'Enter' });
  await settle();
}

// The templates folder holding `files` (name → content) and the entries `others`.
function seedTemplates(files: Record<string, string>, others: string[] = []) {
  disk.folder('.', ['Templates/']).folder(folder, [...Object.keys(files), ...others]);
  for (const [name, content] of Object.entries(files)) disk.contents.set(`${folder}/${name}`, content);
}

describe('templates folder and names', () => {
  it.each<[string, string, string]>([
    ['.', 'Templates', './Templates'],
    ['C:\\notes', 'Templates', 'C:\\notes\\Templates'],
    ['/home/me/notes', 'Templates', '/home/me/notes/Templates'],
    ['/', 'Templates', '/Templates'],
  ])('%s with %s gives %s', (currentDir, templatesDir, expected) => {
    expect(templatesFolder(currentDir, templatesDir)).toBe(expected);
  });

  it.each(['../escape', 'a/b', 'a\\b', '.', '..'])('refuses the name %j, which would leave the folder', (name) => {
    expect(() => templatePath('./Templates', name)).toThrow(/Invalid name/);
  });
});

describe('insertVariable', () => {
  it.each<[string, number, number, string, string, number]>([
    ['caret at the end', 5, 5, 'date', 'Hello{{date}}', 13],
    ['caret at the start', 0, 0, 'title', '{{title}}Hello', 9],
    ['a selection replaced', 1, 4, 'day', 'H{{day}}o', 8],
    ['all selected', 0, 5, 'weekday', '{{weekday}}', 11],
  ])('%s', (_name, start, end, variable, text, caret) => {
    expect(insertVariable('Hello', start, end, variable)).toEqual({ text, caret });
  });
});

describe('TemplateManagerDialog', () => {
  it('without a templates folder shows none; creating Daily writes the default text, lists and selects it', async () => {
    await showDialog();
    expect(screen.getByText('暂无模板')).toBeTruthy();
    expect(screen.getByText('0 templates')).toBeTruthy();
    await createNamed('  Daily ');
    expect(disk.contents.get('./Templates/Daily.md')).toBe(defaultTemplateText);
    expect(defaultTemplateText).toBe('---\ntags: [template]\n---\n\n# {{title}}\n\n');
    expect(rows()).toEqual(['Daily']);
    expect(row('Daily').getAttribute('aria-selected')).toBe('true');
    expect(textArea().value).toBe(defaultTemplateText);
    expect(screen.queryByTestId('template-name-input')).toBeNull();
  });

  it('never replaces an existing file: the creation fails with the reason and the form stays', async () => {
    seedTemplates({ 'Daily.md': 'my own text' });
    await showDialog();
    await createNamed('Daily');
    expect(disk.contents.get('./Templates/Daily.md')).toBe('my own text');
    expect(errorBox()).toBe('创建失败: IO error: File already exists: ./Templates/Daily.md');
    expect(nameInput().value).toBe('Daily');
  });

  it.each<[string, string]>([
    ['   ', 'Please enter a template name'],
    ['../Daily', '创建失败: Invalid name "../Daily": a name must not contain "/" or "\\" and must not be "." or ".."'],
  ])('the name %j writes nothing and shows %s', async (name, error) => {
    await showDialog();
    await createNamed(name);
    expect(errorBox()).toBe(error);
    expect(vi.mocked(invoke).mock.calls.filter(([cmd]) => cmd === 'create_file' || cmd === 'write_file')).toEqual([]);
    expect(disk.folders.has(folder)).toBe(false);
  });

  it('lists readable .md files by name without the final ending, in listing order', async () => {
    seedTemplates({ 'a.md': 'A', 'daily.md.md': 'D', 'Notes.MD': 'N', 'plain.txt': 'P', 'broken.md': 'B' }, ['sub.md/']);
    // Unreadable, as a file that is not UTF-8 is.
    disk.contents.delete(`${folder}/broken.md`);
    await showDialog();
    expect(rows()).toEqual(['a', 'daily.md']);
    expect(screen.getByText('2 templates')).toBeTruthy();
    fireEvent.click(row('daily.md'));
    expect(textArea().value).toBe('D');
  });

  it('saves the edited text to the file, and shows a failed save with its reason', async () => {
    seedTemplates({ 'Weekly.md': 'old' });
    await showDialog();
    fireEvent.click(row('Weekly'));
    fireEvent.change(textArea(), { target: { value: 'new text' } });
    fireEvent.click(button('保存'));
    await settle();
    expect(disk.contents.get('./Templates/Weekly.md')).toBe('new text');
    // The saved text is the template's now: selecting it again shows it.
    fireEvent.click(row('Weekly'));
    expect(textArea().value).toBe('new text');

    vi.mocked(invoke).mockImplementation((async (cmd: string, args: unknown) => {
      if (cmd === 'write_file') throw 'IO error: Permission denied (os error 13)';
      return disk.answer(cmd, args);
    }) as typeof invoke);
    fireEvent.change(textArea(), { target: { value: 'kept' } });
    fireEvent.click(button('保存'));
    await settle();
    expect(errorBox()).toBe('保存失败: IO error: Permission denied (os error 13)');
    expect(textArea().value).toBe('kept');
  });

  it('deletes after the question, keeping the dialog open; the backdrop and Escape keep the template', async () => {
    seedTemplates({ 'a.md': 'A', 'b.md': 'B' });
    await showDialog();
    fireEvent.click(row('b'));
    fireEvent.click(deleteButton('a'));
    expect(row('b').getAttribute('aria-selected')).toBe('true');
    expect(layer()?.textContent).toContain('Confirm delete template "a"?');
    fireEvent.mouseDown(layer()!);
    fireEvent.click(layer()!);
    expect(layer()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();

    fireEvent.click(deleteButton('b'));
    escape();
    expect(layer()).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    escape();
    expect(onClose).toHaveBeenCalledTimes(1);

    useAppStore.setState({ openFiles: ['./Templates/b.md', 'x.md'], activeFile: './Templates/b.md' });
    fireEvent.click(deleteButton('b'));
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    await settle();
    expect(disk.names(folder)).toEqual(['a.md']);
    expect(useAppStore.getState().openFiles).toEqual(['x.md']);
    expect(rows()).toEqual(['a']);
    expect(screen.queryByTestId('template-text')).toBeNull();
    expect(layer()).toBeNull();
  });

  it('shows a failed deletion with its reason and keeps the question', async () => {
    seedTemplates({ 'a.md': 'A' });
    await showDialog();
    vi.mocked(invoke).mockImplementation((async (cmd: string, args: unknown) => {
      if (cmd === 'delete_file') throw 'IO error: Permission denied (os error 13)';
      return disk.answer(cmd, args);
    }) as typeof invoke);
    fireEvent.click(deleteButton('a'));
    fireEvent.click(screen.getByRole('button', { name: '删除' }));
    await settle();
    expect(errorBox()).toBe('删除失败: IO error: Permission denied (os error 13)');
    expect(layer()).not.toBeNull();
    expect(rows()).toEqual(['a']);
  });

  it('Escape in the name field closes the form only; a press outside the box closes the dialog', async () => {
    await showDialog();
    fireEvent.click(button('新建模板'));
    escape(nameInput());
    expect(screen.queryByTestId('template-name-input')).toBeNull();
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(screen.getByRole('dialog'));
    expect(onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('inserts a variable at the caret, replacing a selection, and leaves the caret after it', async () => {
    seedTemplates({ 'a.md': 'Hello world' });
    await showDialog();
    fireEvent.click(row('a'));
    fireEvent.click(screen.getByRole('button', { name: '插入变量' }));
    textArea().setSelectionRange(6, 11);
    fireEvent.click(screen.getByText('{{date}}'));
    expect(textArea().value).toBe('Hello {{date}}');
    expect(document.activeElement).toBe(textArea());
    expect([textArea().selectionStart, textArea().selectionEnd]).toEqual([14, 14]);
    fireEvent.click(screen.getByText('{{title}}'));
    expect(textArea().value).toBe('Hello {{date}}{{title}}');
    expect(textArea().selectionStart).toBe(23);
    expect(screen.getByTestId('template-variables')).toBeTruthy();
  });

  it('opens a template in the editor as the file itself and closes', async () => {
    seedTemplates({ 'a.md': '# {{title}}' });
    await showDialog();
    fireEvent.click(row('a'));
    fireEvent.click(button('在编辑器中打开'));
    expect(useAppStore.getState().activeFile).toBe('./Templates/a.md');
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('starts afresh at each opening and reads the folder again', async () => {
    seedTemplates({ 'a.md': 'A' });
    const view = await showDialog();
    fireEvent.click(row('a'));
    view.rerender(<TemplateManagerDialog isOpen={false} onClose={onClose} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    seedTemplates({ 'a.md': 'A', 'b.md': 'B' });
    view.rerender(<TemplateManagerDialog isOpen onClose={onClose} />);
    await settle();
    expect(rows()).toEqual(['a', 'b']);
    expect(screen.queryByTestId('template-text')).toBeNull();
  });
});
