import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as documentState from '../../ui/editor/document/documentState';
import { contentDigest } from '../../ui/lib/contentDigest';
import { invoke } from '../../ui/lib/invoke';
import { SearchPanel } from '../../ui/search/SearchPanel';
import { useToastStore } from '../../ui/kit/toastStore';
import { type SearchResult, useAppStore } from '../../ui/store/useAppStore';
import type { Locale } from '../../ui/store/types';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

// The native side: files on disk, and the answers "search_files" gives in turn
// (a function answers from the query; a string rejects). The replace stands
// in for the native one with a literal replace of the query; the query "b*"
// matches empty text. The question is answered with `questionAnswer`.
const disk = new Map<string, string>();

// The core's answer to a read of a UTF-8 file holding `content`.
const readAnswer = (content: string) => ({ content, encoding: 'UTF-8', confidence: 1, lossy: false, digest: contentDigest(content) });
let searchAnswers: (SearchResult[] | string | ((search: Record<string, unknown>) => Promise<SearchResult[]>))[] = [];
let partialAnswer = false;
let skippedAnswer: { path: string; error: string }[] = [];
let questionAnswer: number | null = 0;

interface ReplaceArgs {
  search: { query: string };
  replacement: string;
  path?: string;
  text?: string;
}

const denied = 'Permission denied (os error 13)';
// The core's refusal of a file over the documents' size limit (3 GB over 256 MB).
const tooLarge = (file: string) => `IO error: File too large: ${file} is 3221225472 bytes, over the limit of 268435456`;

// Why the core could not change the file, if it could not.
function failureOf(file: string): string | null {
  if (file.includes('locked')) return denied;
  return file.includes('huge') ? tooLarge(file) : null;
}

function replaceInDisk(cmd: string, { search, replacement, path }: ReplaceArgs) {
  const outcome = { files: 0, matches: 0, emptyMatch: search.query === 'b*', failures: [] as { path: string; error: string }[] };
  if (outcome.emptyMatch) return outcome;
  for (const [file, text] of disk) {
    const matches = text.split(search.query).length - 1;
    if ((path !== undefined && file !== path) || matches === 0) continue;
    if (cmd === 'replace_in_files') {
      const failure = failureOf(file);
      if (failure !== null) {
        outcome.failures.push({ path: file, error: failure });
        continue;
      }
      disk.set(file, text.split(search.query).join(replacement));
    }
    outcome.files += 1;
    outcome.matches += matches;
  }
  return outcome;
}

const calls = (cmd: string) => vi.mocked(invoke).mock.calls.filter(([name]) => name === cmd).map(([, args]) => args);
const searches = () => calls('search_files').map((args) => (args as { search: Record<string, unknown> }).search);

function result(path: string, snippet = 'L1: cat', score = 1): SearchResult {
  return { path, title: path.replace(/^.*\//, '').replace(/\.[^.]*$/, ''), snippet, score };
}

async function answer(cmd: string, args?: unknown): Promise<unknown> {
  const { path, content, search } = (args ?? {}) as { path: string; content: string; search: Record<string, unknown> };
  switch (cmd) {
    case 'ensure_search_index':
    case 'rebuild_index':
      return null;
    case 'search_files': {
      const next = searchAnswers.shift() ?? [];
      if (typeof next === 'string') throw next;
      return { results: typeof next === 'function' ? await next(search) : next, partial: partialAnswer, skipped: skippedAnswer };
    }
    case 'plan_replace':
    case 'replace_in_files':
      return replaceInDisk(cmd, args as ReplaceArgs);
    case 'replace_in_text': {
      const { search: query, replacement, text = '' } = args as ReplaceArgs;
      return { text: text.split(query.query).join(replacement), count: 0, emptyMatch: false };
    }
    case 'plugin:dialog|message':
      return questionAnswer;
    case 'read_file':
    case 'read_file_with_encoding':
      if (!disk.has(path)) throw `No such file: ${path}`;
      return cmd === 'read_file' ? disk.get(path) : readAnswer(disk.get(path)!);
    case 'write_file':
      if (path.includes('locked')) throw 'Permission denied (os error 13)';
      disk.set(path, content);
      return null;
    default:
      throw `unexpected command ${cmd}`;
  }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
  vi.mocked(invoke).mockReset().mockImplementation(answer as typeof invoke);
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ currentDir: '/notes' });
  useToastStore.setState({ toast: null });
  disk.clear();
  searchAnswers = [];
  partialAnswer = false;
  skippedAnswer = [];
  questionAnswer = 0;
});

afterEach(() => {
  cleanup();
  documentState.setDocumentPath(null);
  documentState.setDocumentText('');
  documentState.savedTexts.clear();
  documentState.heldEdits.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

// Lets the debounce fire and every pending answer arrive.
async function settle(ms = 300): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function typeQuery(text: string): Promise<void> {
  fireEvent.change(screen.getByTestId('search-input'), { target: { value: text } });
  await settle();
}

const press = (key: string) => fireEvent.keyDown(screen.getByTestId('search-input'), { key });
const position = () => screen.queryByTestId('search-position')?.textContent ?? null;
const toggle = (title: string) => fireEvent.click(screen.getByTitle(title));

async function showReplaceRow(replacement: string): Promise<void> {
  fireEvent.click(screen.getByTestId('search-toggle-replace'));
  fireEvent.change(screen.getByTestId('replace-input'), { target: { value: replacement } });
}

async function click(testId: string): Promise<void> {
  fireEvent.click(screen.getByTestId(testId));
  await settle(0);
}

describe('SearchPanel searching', () => {
  it('prepares the search, registers the current folder and searches it 300 ms after the last keystroke', async () => {
    render(<SearchPanel />);
    expect(document.activeElement).toBe(screen.getByTestId('search-input'));
    expect(calls('ensure_search_index')).toHaveLength(1);
    expect(calls('rebuild_index')).toEqual([{ rootPath: '/notes' }]);
    fireEvent.change(screen.getByTestId('search-input'), { target: { value: 'ca' } });
    await settle(200);
    fireEvent.change(screen.getByTestId('search-input'), { target: { value: 'cat' } });
    await settle(299);
    expect(searches()).toEqual([]);
    await settle(1);
    expect(searches()).toEqual([
      { query: 'cat', root_path: '/notes', case_sensitive: false, whole_word: false, regex: false, tell_partial: true },
    ]);
    expect(useAppStore.getState().searchQuery).toBe('cat');
  });

  it.each<[string, string[], Record<string, boolean>]>([
    ['case sensitive', ['区分大小写'], { case_sensitive: true, whole_word: false, regex: false }],
    ['whole word', ['全字匹配'], { case_sensitive: false, whole_word: true, regex: false }],
    ['a typed pattern leaves whole word out', ['全字匹配', '正则表达式'], { case_sensitive: false, whole_word: false, regex: true }],
  ])('carries the modes in the query: %s', async (_what, titles, modes) => {
    render(<SearchPanel />);
    for (const title of titles) toggle(title);
    await settle();
    expect(searches()).toEqual([]);
    await typeQuery('cat');
    expect(searches()).toEqual([{ query: 'cat', root_path: '/notes', ...modes, tell_partial: true }]);
  });

  it('searches the working folder when no folder is chosen, without registering one', async () => {
    useAppStore.setState({ currentDir: '.' });
    render(<SearchPanel />);
    await typeQuery('cat');
    expect(calls('rebuild_index')).toEqual([]);
    expect(searches()[0]).toMatchObject({ root_path: '.' });
  });

  it('shows each snippet as text with its matches in mark elements', async () => {
    searchAnswers = [[result('/notes/a.md', 'L3: <b onclick="x()">Cat</b> & cat <img src=x>')]];
    render(<SearchPanel />);
    await typeQuery('cat');
    const snippet = screen.getByTestId('search-snippet');
    expect(snippet.textContent).toBe('L3: <b onclick="x()">Cat</b> & cat <img src=x>');
    expect(snippet.querySelectorAll('b, img')).toHaveLength(0);
    const marks = [...snippet.querySelectorAll('mark')];
    expect(marks.map((mark) => mark.textContent)).toEqual(['Cat', 'cat']);
    expect(marks[0].className).toBe('bg-primary/30 text-foreground rounded px-0.5');
    expect(screen.getByText('找到 1 个结果')).toBeTruthy();
  });

  it('moves the selection with the arrow keys and opens the selected result with Enter', async () => {
    searchAnswers = [[result('/notes/a.md'), result('/notes/b.md'), result('/notes/c.md')]];
    render(<SearchPanel />);
    await typeQuery('cat');
    expect(position()).toBe('-/3');
    const seen = [];
    for (let i = 0; i < 4; i++) {
      press('ArrowDown');
      seen.push(position());
    }
    expect(seen).toEqual(['1/3', '2/3', '3/3', '3/3']);
    press('ArrowUp');
    press('Enter');
    expect(useAppStore.getState().activeFile).toBe('/notes/b.md');
    press('ArrowUp');
    press('ArrowUp');
    expect(position()).toBe('-/3');
    expect(searches()).toHaveLength(1);
  });

  it('leaves the judging of a typed pattern to the search, whose engine replaces too', async () => {
    searchAnswers = [[result('/notes/a.md')]];
    render(<SearchPanel />);
    toggle('正则表达式');
    await typeQuery('(?P<name>cat)');
    expect(searches()).toHaveLength(1);
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getAllByTestId('search-result')).toHaveLength(1);
  });

  it('says that the list is partial when more files matched than it holds', async () => {
    searchAnswers = [[result('/notes/a.md'), result('/notes/b.md')], [result('/notes/a.md')]];
    partialAnswer = true;
    render(<SearchPanel />);
    await typeQuery('cat');
    expect(screen.getByTestId('search-count').textContent).toBe('只列出前 2 个结果，匹配的文件更多');
    partialAnswer = false;
    await typeQuery('cats');
    expect(screen.getByTestId('search-count').textContent).toBe('找到 1 个结果');
  });

  it.each<[Locale, string, string]>([
    ['zh', '/notes', '1 个文件未搜索：\n“logs/huge.md”：3.0 GB，超过 256 MB 的上限，未读取'],
    ['en', '/notes/', '1 files were not searched:\n"logs/huge.md": 3.0 GB, over the 256 MB limit; not read'],
  ])('names the files too large to search (%s), until a search passes none by', async (locale, folder, note) => {
    useAppStore.setState({ locale, currentDir: folder });
    searchAnswers = [[], [result('/notes/a.md')]];
    skippedAnswer = [{ path: '/notes/logs/huge.md', error: tooLarge('/notes/logs/huge.md') }];
    render(<SearchPanel />);
    await typeQuery('cat');
    expect(screen.getByTestId('search-skipped').textContent).toBe(note);
    skippedAnswer = [];
    await typeQuery('cats');
    expect(screen.queryByTestId('search-skipped')).toBeNull();
  });

  it('empties the list and shows the reason of a refused search', async () => {
    searchAnswers = [[result('/notes/a.md')], 'Regex error: missing ): (cat'];
    render(<SearchPanel />);
    await typeQuery('cat');
    await typeQuery('(cat');
    expect(screen.queryAllByTestId('search-result')).toHaveLength(0);
    expect(screen.getByText('未找到匹配结果')).toBeTruthy();
    expect(screen.getByRole('alert').textContent).toBe('搜索失败：Regex error: missing ): (cat');
    expect(useAppStore.getState().searchResults).toEqual([]);
  });

  it('shows only the answer of the latest search', async () => {
    let answerFirst: (results: SearchResult[]) => void = () => {};
    searchAnswers = [() => new Promise((resolve) => (answerFirst = resolve)), [result('/notes/new.md')]];
    render(<SearchPanel />);
    await typeQuery('old');
    await typeQuery('new');
    await act(async () => answerFirst([result('/notes/old.md')]));
    expect(screen.getAllByTestId('search-result').map((row) => row.textContent)).toEqual(['newL1: cat']);
  });

  it('clears the list for a blank query without searching', async () => {
    searchAnswers = [[result('/notes/a.md')]];
    render(<SearchPanel />);
    await typeQuery('cat');
    await typeQuery('   ');
    expect(searches()).toHaveLength(1);
    expect(screen.queryAllByTestId('search-result')).toHaveLength(0);
    expect(screen.getByText('未找到匹配结果')).toBeTruthy();
  });
});

describe('SearchPanel replacing', () => {
  const questions = () => calls('plugin:dialog|message') as { message: string; buttons: string[] }[];

  it('asks before replacing in every matching file of the folder, listed or not, then says what changed', async () => {
    disk.set('/notes/a.md', 'cat\nCat and cat\n');
    disk.set('/notes/b.md', 'a dog\n');
    disk.set('/notes/unlisted.md', 'cat\n');
    searchAnswers = [[result('/notes/a.md')], []];
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    await click('replace-all');
    expect(questions()).toEqual([
      { message: '将替换 3 处匹配，涉及 2 个文件。对磁盘上文件的修改无法撤销，确定替换吗？', buttons: ['替换(_R)', '取消(_C)'] },
    ]);
    expect(calls('replace_in_files')).toEqual([{ search: expect.objectContaining({ query: 'cat' }), replacement: 'dog' }]);
    expect(disk.get('/notes/unlisted.md')).toBe('dog\n');
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'success', text: '已替换 3 处匹配，涉及 2 个文件' });
    expect(searches()).toHaveLength(2);
  });

  it.each<[string, number | null]>([
    ['cancelled', 1],
    ['dismissed', null],
  ])('writes nothing when the question is %s', async (_what, answer) => {
    disk.set('/notes/a.md', 'cat\n');
    searchAnswers = [[result('/notes/a.md')]];
    questionAnswer = answer;
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    await click('replace-all');
    expect(questions()).toHaveLength(1);
    expect(calls('replace_in_files')).toEqual([]);
    expect(disk.get('/notes/a.md')).toBe('cat\n');
  });

  it('refuses a pattern that matches empty text without asking', async () => {
    disk.set('/notes/a.md', 'abc\n');
    searchAnswers = [[result('/notes/a.md')]];
    render(<SearchPanel />);
    await typeQuery('b*');
    await showReplaceRow('-');
    await click('replace-all');
    expect(questions()).toEqual([]);
    expect(calls('replace_in_files')).toEqual([]);
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: '无法替换：这个模式会匹配空文本' });
  });

  it('replaces in the selected file only, without a question, and searches again when it changed', async () => {
    disk.set('/notes/a.md', 'cat\n');
    disk.set('/notes/b.md', 'cat\n');
    searchAnswers = [[result('/notes/a.md'), result('/notes/b.md')], [result('/notes/a.md')]];
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    expect(screen.getByTestId('replace-one')).toHaveProperty('disabled', true);
    press('ArrowDown');
    press('ArrowDown');
    await click('replace-one');
    expect(disk.get('/notes/a.md')).toBe('cat\n');
    expect(disk.get('/notes/b.md')).toBe('dog\n');
    expect(questions()).toEqual([]);
    expect(searches()).toHaveLength(2);

    press('ArrowDown');
    disk.set('/notes/a.md', 'nothing here\n');
    await click('replace-one');
    expect(searches()).toHaveLength(2);
  });

  const lockedNames = (count: number) => Array.from({ length: count }, (_, index) => `locked${index}.md`);

  // Each row: the files that cannot be written (beside b.md, which can), and
  // the one message that ends the Replace All.
  it.each<[string, string[], string]>([
    ['one file', ['/notes/locked.md'], `已替换 1 处匹配，涉及 1 个文件；1 个文件未能修改：\n“locked.md”：${denied}`],
    ['a file below the folder, named from there', ['/notes/deep/locked.md'], `已替换 1 处匹配，涉及 1 个文件；1 个文件未能修改：\n“deep/locked.md”：${denied}`],
    [
      'more files than are named',
      lockedNames(7).map((name) => `/notes/${name}`),
      '已替换 1 处匹配，涉及 1 个文件；7 个文件未能修改：\n' +
        lockedNames(5).map((name) => `“${name}”：${denied}`).join('\n') +
        '\n……以及另外 2 个文件',
    ],
    ['a file over the size limit', ['/notes/huge.md'], '已替换 1 处匹配，涉及 1 个文件；1 个文件未能修改：\n“huge.md”：3.0 GB，超过 256 MB 的上限，未读取'],
  ])('ends a Replace All that could not change %s with what it changed and what it could not', async (_what, locked, message) => {
    for (const file of locked) disk.set(file, 'cat\n');
    disk.set('/notes/b.md', 'cat\n');
    searchAnswers = [[result('/notes/b.md')], []];
    const consoleError = vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    await click('replace-all');
    expect(disk.get('/notes/b.md')).toBe('dog\n');
    for (const file of locked) expect(consoleError).toHaveBeenCalledWith('Replace failed for', file, failureOf(file));
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: message, duration: 10_000 });
    expect(searches()).toHaveLength(2);
  });

  it('says so in English too', async () => {
    useAppStore.setState({ locale: 'en' });
    disk.set('/notes/locked.md', 'cat\n');
    disk.set('/notes/b.md', 'cat cat\n');
    searchAnswers = [[result('/notes/b.md')], []];
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    await click('replace-all');
    expect(useToastStore.getState().toast?.text).toBe(
      `Replaced 2 matches in 1 files; 1 files could not be changed:\n"locked.md": ${denied}`,
    );
  });

  it('tells which file could not be rewritten when replacing in the selected one', async () => {
    disk.set('/notes/locked.md', 'cat\n');
    searchAnswers = [[result('/notes/locked.md')]];
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<SearchPanel />);
    await typeQuery('cat');
    await showReplaceRow('dog');
    press('ArrowDown');
    await click('replace-one');
    expect(useToastStore.getState().toast).toMatchObject({ kind: 'error', text: `无法在“locked.md”中替换：${denied}` });
  });
});

describe('SearchPanel replacing in an open document', () => {
  const path = '/notes/open.md';
  const replaced: string[] = [];
  const onReplace = (event: Event) => replaced.push((event as CustomEvent<{ text: string }>).detail.text);

  // The document as the editor host shows it after loading `text` from disk.
  // Loaded as the host loads it: the text, and what its read found.
  function openShown(text: string): void {
    disk.set(path, text);
    useAppStore.getState().openFile(path);
    documentState.setDocumentPath(path);
    documentState.setDocumentText(text);
    documentState.savedTexts.set(path, text);
    documentState.recordRead(path, readAnswer(text));
  }

  async function replaceAll(query: string, replacement: string): Promise<void> {
    searchAnswers = [[result(path)], []];
    render(<SearchPanel />);
    await typeQuery(query);
    await showReplaceRow(replacement);
    await click('replace-all');
  }

  beforeEach(() => {
    replaced.length = 0;
    window.addEventListener('document:replace', onReplace);
  });
  afterEach(() => window.removeEventListener('document:replace', onReplace));

  it('shows the file\'s new text at once, and a later save writes nothing old back', async () => {
    openShown('a cat\n');
    await replaceAll('cat', 'dog');
    expect(disk.get(path)).toBe('a dog\n');
    expect(replaced).toEqual(['a dog\n']);
    documentState.setDocumentText(replaced[0]);
    expect(documentState.hasUnsavedEdits()).toBe(false);
    await act(() => documentState.saveActiveDocument());
    expect(disk.get(path)).toBe('a dog\n');
  });

  it('keeps an edit not yet saved, with the same change, and saves it without asking', async () => {
    openShown('a cat\n');
    documentState.setDocumentText('a cat\ntyped by the user: cat\n');
    await replaceAll('cat', '');
    expect(disk.get(path)).toBe('a \n');
    expect(replaced).toEqual(['a \ntyped by the user: \n']);
    documentState.setDocumentText(replaced[0]);
    expect(documentState.hasUnsavedEdits()).toBe(true);
    await act(() => documentState.saveActiveDocument());
    expect(disk.get(path)).toBe('a \ntyped by the user: \n');
    // The replace's own question, and none about the file on disk.
    expect(calls('plugin:dialog|message')).toHaveLength(1);
  });

  it('changes an edit held for a document that is not shown', async () => {
    disk.set(path, 'cat\n');
    documentState.savedTexts.set(path, 'cat\n');
    documentState.recordRead(path, readAnswer('cat\n'));
    documentState.heldEdits.set(path, 'cat and more cat\n');
    await replaceAll('cat', 'dog');
    expect(disk.get(path)).toBe('dog\n');
    expect(documentState.heldEdits.get(path)).toBe('dog and more dog\n');
    expect(documentState.savedTexts.get(path)).toBe('dog\n');
    expect(replaced).toEqual([]);
  });
});
