import { EditorSelection, type Transaction } from '@codemirror/state';
import { EditorView } from '@codemirror/view';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setDocumentText, setSourceView } from '../../ui/editor/document/documentState';
import { OutlinePanel } from '../../ui/editor/outline/OutlinePanel';
import { rowHeight } from '../../ui/lib/visibleRows';
import { touchesHeadings, wysiwygHeadings } from '../../ui/editor/outline/outlineDom';
import { useAppStore } from '../../ui/store/useAppStore';

const path = '/notes/outline.md';
const fencedText = '# A\n```\n# inside code\n```\n## B\ntext';
const scrolled = new Map<Element, ScrollIntoViewOptions | undefined>();

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
  useAppStore.setState(useAppStore.getInitialState(), true);
  scrolled.clear();
  Element.prototype.scrollIntoView = function (this: Element, options?: ScrollIntoViewOptions) {
    scrolled.set(this, options);
  } as Element['scrollIntoView'];
  // jsdom lays nothing out; the source editor measures text ranges.
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
});

afterEach(() => {
  cleanup();
  setSourceView(null);
  setDocumentText('');
  document.body.innerHTML = '';
  vi.useRealTimers();
});

function show(activeFile: string | null, isSourceMode: boolean) {
  act(() => useAppStore.setState({ activeFile, isSourceMode }));
}

const rows = () => screen.queryAllByRole('button').map((row) => [row.textContent, row.style.paddingLeft]);
const row = (text: string) => screen.getByRole('button', { name: text });
const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));

const entries = () => screen.queryAllByTestId('outline-heading').map((entry) => entry.textContent);

// A WYSIWYG editor's root in its layer of the host: the shown one, or one
// kept hidden for another document.
function wysiwygPage(html: string, shown = true): HTMLElement {
  const layer = document.createElement('div');
  if (shown) layer.setAttribute('data-shown-editor', '');
  const root = document.createElement('div');
  root.setAttribute('data-milkdown-root', '');
  root.innerHTML = html;
  layer.append(root);
  document.body.append(layer);
  return root;
}

describe('OutlinePanel', () => {
  it('asks for a document while none is active', () => {
    render(<OutlinePanel />);
    expect(screen.getByText('大纲')).toBeTruthy();
    expect(screen.getByText('打开 Markdown 文件以查看大纲')).toBeTruthy();
  });

  it('lists the source text\'s headings indented by level, and a heading typed since within a second', () => {
    setDocumentText(fencedText);
    show(path, true);
    render(<OutlinePanel />);
    expect(screen.getByText('当前文档没有标题')).toBeTruthy();
    wait(300);
    expect(rows()).toEqual([['A', '12px'], ['inside code', '12px'], ['B', '24px']]);

    setDocumentText(`${fencedText}\n###### Typed`);
    wait(1000);
    expect(rows().at(-1)).toEqual(['Typed', '72px']);
  });

  it('keeps the list of the last scan until the next one, and empties it when no document is active', () => {
    setDocumentText('# Kept');
    show(path, true);
    render(<OutlinePanel />);
    wait(300);
    setDocumentText('# Other');
    show('/notes/other.md', true);
    expect(rows()).toEqual([['Kept', '12px']]);
    wait(300);
    expect(rows()).toEqual([['Other', '12px']]);
    show(null, true);
    expect(screen.getByText('打开 Markdown 文件以查看大纲')).toBeTruthy();
  });

  it('marks the heading that holds the source editor\'s caret, none above the first heading', () => {
    const view = new EditorView({ doc: `intro\n${fencedText}`, parent: document.body });
    setSourceView(view);
    setDocumentText(view.state.doc.toString());
    show(path, true);
    render(<OutlinePanel />);
    wait(300);
    expect(screen.queryByTestId('outline-active')).toBeNull();

    const moveCaretTo = (lineNumber: number) => {
      view.dispatch({ selection: EditorSelection.cursor(view.state.doc.line(lineNumber).from) });
      fireEvent.keyUp(view.dom);
    };
    moveCaretTo(6); // "## B"
    expect(screen.getByTestId('outline-active').textContent).toBe('B');
    expect(scrolled.get(screen.getByTestId('outline-active'))).toEqual({ block: 'nearest' });
    moveCaretTo(7); // below B
    expect(screen.getByTestId('outline-active').textContent).toBe('B');
    moveCaretTo(3); // the fence after A
    expect(screen.getByTestId('outline-active').textContent).toBe('A');
    moveCaretTo(1);
    expect(screen.queryByTestId('outline-active')).toBeNull();
    view.destroy();
  });

  it('lists the WYSIWYG editor\'s headings, follows its changes, marks none and scrolls a click to its own element', async () => {
    wysiwygPage('<h1>Kept hidden</h1>', false);
    const root = wysiwygPage('<h1>A</h1><p>text</p><h2> </h2><h3>C</h3>');
    show(path, false);
    render(<OutlinePanel />);
    wait(300);
    expect(rows()).toEqual([['A', '12px'], ['C', '36px']]);
    expect(screen.queryByTestId('outline-active')).toBeNull();

    fireEvent.click(row('C'));
    expect(scrolled.get(root.querySelector('h3') as Element)).toEqual({ behavior: 'smooth', block: 'center' });

    root.querySelector('h2')!.textContent = 'B';
    await act(() => Promise.resolve());
    expect(rows().map(([text]) => text)).toEqual(['A', 'B', 'C']);
  });

  // Changes of an editor page, whether they may change its headings, made
  // one after another on the page below.
  const page = '<h1>A</h1><p>text</p><h2>B</h2><blockquote><p>q</p></blockquote><ul><li><p>item</p></li></ul><p>end</p>';
  const element = (tag: string, text: string) => Object.assign(document.createElement(tag), { textContent: text });
  const changes: [string, (root: HTMLElement) => void, boolean][] = [
    ['typing into a paragraph', (root) => void ((root.querySelector('p')!.firstChild as Text).data += 'x'), false],
    ['a paragraph added', (root) => root.append(element('p', 'more')), false],
    ['typing into a list item', (root) => void ((root.querySelector('li p')!.firstChild as Text).data += 'x'), false],
    ['typing into a heading', (root) => void ((root.querySelector('h2')!.firstChild as Text).data += 'x'), true],
    ['a paragraph replaced by a heading', (root) => root.querySelector('p')!.replaceWith(element('h3', 'New')), true],
    ['a heading put into a quote', (root) => root.querySelector('blockquote')!.append(element('h4', 'Quoted')), true],
    ['a block holding a heading removed', (root) => root.querySelector('blockquote')!.remove(), true],
    ['a heading given another level', (root) => root.querySelector('h2')!.replaceWith(element('h5', 'B')), true],
    ['a heading emptied', (root) => void (root.querySelector('h1')!.textContent = ''), true],
    ['a heading\'s text node replaced', (root) => root.querySelector('h5')!.replaceChildren(document.createTextNode('B2')), true],
  ];

  it.each(changes)('tells whether %s may change the headings', (_name, change, touches) => {
    const root = wysiwygPage(page);
    // The changes before this one, so that each finds its page.
    const index = changes.findIndex(([, other]) => other === change);
    for (const [, earlier] of changes.slice(0, index)) earlier(root);
    const observer = new MutationObserver(() => {});
    observer.observe(root, { childList: true, subtree: true, characterData: true });
    change(root);
    expect(touchesHeadings(observer.takeRecords())).toBe(touches);
    observer.disconnect();
  });

  it('keeps the WYSIWYG list equal to the page\'s headings read afresh after each change', async () => {
    const root = wysiwygPage(page);
    show(path, false);
    render(<OutlinePanel />);
    wait(300);
    for (const [, change] of changes) {
      change(root);
      await act(() => Promise.resolve());
      expect(entries()).toEqual(wysiwygHeadings(root).map((heading) => heading.text));
    }
    expect(entries()).toEqual(['New', 'B2']);
  });

  it('reads a WYSIWYG editor shown only after the start delay, as a long document is', () => {
    show(path, false);
    render(<OutlinePanel />);
    wait(300);
    expect(screen.getByText('当前文档没有标题')).toBeTruthy();
    wysiwygPage('<h1>Late</h1>');
    wait(300);
    expect(entries()).toEqual(['Late']);
  });

  it('follows the WYSIWYG editor the host creates anew', () => {
    show(path, false);
    const first = wysiwygPage('<h1>Before</h1>');
    render(<OutlinePanel />);
    wait(300);
    expect(entries()).toEqual(['Before']);
    first.remove();
    wysiwygPage('<h1>After</h1>');
    wait(300);
    expect(entries()).toEqual(['After']);
  });

  describe('a click in source mode', () => {
    // A source editor whose transactions are kept, registered as the shown one.
    function sourceEditor(doc: string) {
      const transactions: Transaction[] = [];
      const view = new EditorView({
        doc,
        parent: document.body,
        extensions: EditorView.updateListener.of((update) => transactions.push(...update.transactions)),
      });
      setSourceView(view);
      setDocumentText(doc);
      return { view, transactions };
    }

    // What the editor was asked to scroll to: the effects of the last
    // transaction, compared whole (their kind included) with the request
    // expected.
    const scrollRequest = (transactions: Transaction[]) => transactions.at(-1)?.effects ?? [];
    const centred = (view: EditorView, lineNumber: number) => [EditorView.scrollIntoView(view.state.doc.line(lineNumber).from, { y: 'center' })];

    it.each([
      ['its own line, not an earlier line that mentions its text', 'Notes about B\n# A\ntext\n## B\ntext', 'B', 4],
      ['the first of two alike, by its place among the headings', '## B\ntext\n# A\n## B', 'B', 1],
    ])('asks the editor to bring the heading to the middle: %s', (_name, doc, text, lineNumber) => {
      const { view, transactions } = sourceEditor(doc);
      show(path, true);
      render(<OutlinePanel />);
      wait(300);
      fireEvent.click(screen.getAllByRole('button', { name: text })[0]);
      expect(scrollRequest(transactions)).toEqual(centred(view, lineNumber));
      view.destroy();
    });

    it('finds the heading where it is now when lines were typed above it since the list was read', () => {
      const { view, transactions } = sourceEditor('# A\ntext\n## B\ntext');
      show(path, true);
      render(<OutlinePanel />);
      wait(300);
      view.dispatch({ changes: { from: 0, insert: 'new\nlines\n' } });
      fireEvent.click(row('B'));
      expect(scrollRequest(transactions)).toEqual(centred(view, 5));
      view.destroy();
    });
  });

  describe('a document of ten thousand headings', () => {
    const count = 10_000;
    const text = Array.from({ length: count }, (_, k) => `## Heading ${k}\ntext`).join('\n');

    // The panel's scroller, 300 px high, with the list laid out under it.
    function laidOut() {
      const list = screen.getAllByRole('button')[0].parentElement as HTMLElement;
      const scroller = list.parentElement as HTMLElement;
      Object.defineProperty(scroller, 'clientHeight', { value: 300 });
      list.getBoundingClientRect = () => new DOMRect(0, -scroller.scrollTop, 200, count * rowHeight);
      return { list, scroller };
    }

    it('builds only the rows near the viewport, each in its place, and brings the marked heading into view once', () => {
      const view = new EditorView({ doc: text, parent: document.body });
      setSourceView(view);
      setDocumentText(text);
      show(path, true);
      render(<OutlinePanel />);
      wait(300);
      const { list, scroller } = laidOut();
      expect(list.style.height).toBe(`${count * rowHeight}px`);
      const drawn = screen.getAllByRole('button');
      expect(drawn.length).toBeLessThan(100);
      expect(drawn.map((entry) => [entry.textContent, entry.style.top]).slice(0, 2)).toEqual([
        ['Heading 0', '0px'],
        ['Heading 1', `${rowHeight}px`],
      ]);

      view.dispatch({ selection: EditorSelection.cursor(view.state.doc.line(2 * 9000 + 2).from) });
      fireEvent.keyUp(view.dom);
      expect(scroller.scrollTop).toBe(9001 * rowHeight - 300);
      act(() => void scroller.dispatchEvent(new Event('scroll')));
      const marked = screen.getByTestId('outline-active');
      expect([marked.textContent, marked.style.top]).toEqual(['Heading 9000', `${9000 * rowHeight}px`]);

      // Scrolled away by hand, the list stays where it is put.
      scroller.scrollTop = 0;
      act(() => void scroller.dispatchEvent(new Event('scroll')));
      fireEvent.keyUp(view.dom);
      expect(scroller.scrollTop).toBe(0);
      expect(screen.queryByTestId('outline-active')).toBeNull();
      view.destroy();
    });
  });
});
