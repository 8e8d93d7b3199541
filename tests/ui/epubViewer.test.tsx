import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../ui/lib/invoke';
import { EpubViewer, type EpubChapter, type EpubInfo } from '../../ui/viewers/EpubViewer';

vi.mock('../../ui/lib/invoke', () => ({ invoke: vi.fn() }));

type Book = { info: EpubInfo; chapters: EpubChapter[] } | { fail: unknown };
let books: Record<string, Book>;

const info = (title: string, author = ''): EpubInfo => ({ title, author, language: 'en', chapter_count: 3 });

beforeEach(() => {
  books = {
    '/a.epub': {
      info: info('Alpha', 'Ann'),
      chapters: [
        { index: 0, title: 'One', content: '<p>first</p>' },
        { index: 2, title: 'Chapter 3', content: '<p onclick="x()">third</p><script>bad()</script>' },
      ],
    },
    '/b.epub': { info: info(''), chapters: [{ index: 0, title: 'B one', content: '<p>b</p>' }] },
    '/empty.epub': { info: info('Empty'), chapters: [] },
    '/bad.epub': { fail: 'IO error: Failed to open EPUB: Not a zip archive' },
    '/odd.epub': { fail: { code: 3 } },
  };
  vi.mocked(invoke)
    .mockReset()
    .mockImplementation((async (cmd: string, args?: { path: string }) => {
      const book = books[args?.path ?? ''];
      if ('fail' in book) throw book.fail;
      if (cmd === 'read_epub_info') return book.info;
      if (cmd === 'read_epub_chapters') return book.chapters;
      throw new Error(`unexpected ${cmd}`);
    }) as typeof invoke);
});

afterEach(cleanup);

async function show(path: string) {
  const view = render(<EpubViewer filePath={path} />);
  await act(async () => {});
  return view;
}

const entries = () => screen.queryAllByTestId('epub-toc-entry');
const counter = () => screen.getByTestId('epub-counter').textContent;
const content = () => screen.getByTestId('epub-content').innerHTML;

describe('EpubViewer', () => {
  it('lists the chapters answered and moves between them', async () => {
    await show('/a.epub');
    expect(screen.getByTestId('epub-book-title').textContent).toBe('Alpha');
    expect(screen.getByText('Ann')).toBeTruthy();
    expect(entries().map((entry) => entry.textContent)).toEqual(['One', 'Chapter 3']);
    expect(counter()).toBe('1/2');
    expect(content()).toBe('<p>first</p>');
    fireEvent.click(entries()[1]);
    expect(counter()).toBe('2/2');
    expect(entries()[1].getAttribute('aria-current')).toBe('true');
    expect(screen.getByTestId('epub-chapter-title').textContent).toBe('Chapter 3');
    expect(content()).toBe('<p>third</p>');
    expect((screen.getByTestId('epub-next') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId('epub-prev'));
    expect(counter()).toBe('1/2');
  });

  it('shows an empty book, a book without title and the list toggle', async () => {
    const view = await show('/empty.epub');
    expect(counter()).toBe('1/0');
    expect(screen.getByTestId('epub-chapter-title').textContent).toBe('');
    expect((screen.getByTestId('epub-prev') as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByTestId('epub-next') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByTestId('epub-toggle-toc'));
    expect(screen.queryByTestId('epub-toc')).toBeNull();
    // The next book keeps the list hidden and starts at its first chapter.
    view.rerender(<EpubViewer filePath="/b.epub" />);
    await act(async () => {});
    expect(screen.queryByTestId('epub-toc')).toBeNull();
    fireEvent.click(screen.getByTestId('epub-toggle-toc'));
    expect(screen.getByTestId('epub-book-title').textContent).toBe('EPUB');
    expect(counter()).toBe('1/1');
  });

  it('starts the next book at its first chapter', async () => {
    const view = await show('/a.epub');
    fireEvent.click(entries()[1]);
    view.rerender(<EpubViewer filePath="/b.epub" />);
    await act(async () => {});
    expect(counter()).toBe('1/1');
    expect(content()).toBe('<p>b</p>');
  });

  it.each([
    ['/bad.epub', 'Error: IO error: Failed to open EPUB: Not a zip archive'],
    ['/odd.epub', 'Error: Failed to load EPUB'],
  ])('shows why %s cannot be read', async (path, shown) => {
    await show(path);
    expect(screen.getByTestId('epub-error').textContent).toBe(shown);
  });
});
