import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { renderToStaticMarkup } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StatusBar } from '../../ui/shell/StatusBar';
import { useAppStore, type AppStore } from '../../ui/store/useAppStore';

const doc = 'C:\\Notes\\plan.md';

beforeEach(() => {
  useAppStore.setState({ locale: 'zh', zoom: 100, activeFile: null, openFiles: [], fileEncodings: {} });
});

afterEach(cleanup);

const byId = (id: string) => document.getElementById(id) as HTMLElement;
const encodingButton = () => screen.getByTestId('encoding-button');
const menu = () => screen.queryByRole('menu');
const entries = () => within(menu() as HTMLElement).getAllByRole('menuitem');
const setStore = (state: Partial<AppStore>) => act(() => useAppStore.setState(state));

describe('StatusBar layout', () => {
  it('starts with an empty save message, zero counts, 100% and UTF-8', () => {
    render(<StatusBar />);
    const bar = screen.getByTestId('status-bar');
    expect(bar.tagName).toBe('FOOTER');
    expect(byId('save-status').textContent).toBe('');
    expect(byId('stats-lines').textContent).toBe('0 行');
    expect(byId('stats-words').textContent).toBe('0 字');
    expect(byId('stats-encoding')).toBe(encodingButton());
    expect(encodingButton().textContent).toBe('UTF-8');
    expect(bar.textContent).toBe('−100%+|0 行|0 字|UTF-8');
  });

  it.each([
    ['zh', ['缩小', '缩放', '放大', '点击更改编码']],
    ['en', ['Zoom Out', 'Zoom', 'Zoom In', 'Click to change encoding']],
  ] as const)('gives the %s tooltips', (locale, titles) => {
    useAppStore.setState({ locale });
    render(<StatusBar />);
    const titled = [...screen.getByTestId('status-bar').querySelectorAll<HTMLElement>('[title]')];
    expect(titled.map((element) => element.title)).toEqual(titles);
  });
});

describe('StatusBar zoom buttons', () => {
  // [stored zoom, button, zoom afterwards]
  it.each([
    [100, 'zoom-in', 110],
    [100, 'zoom-out', 90],
    [60, 'zoom-out', 60],
    [200, 'zoom-in', 200],
    [105, 'zoom-in', 115],
    [65, 'zoom-out', 60],
    [195, 'zoom-in', 200],
    [250, 'zoom-in', 200],
    [250, 'zoom-out', 240],
    [30, 'zoom-out', 60],
    [30, 'zoom-in', 40],
  ])('from %d, %s gives %d', (stored, button, expected) => {
    useAppStore.setState({ zoom: stored });
    render(<StatusBar />);
    expect(screen.getByTitle('缩放').textContent).toBe(`${stored}%`);
    fireEvent.click(screen.getByTestId(button));
    expect(useAppStore.getState().zoom).toBe(expected);
    expect(screen.getByTitle('缩放').textContent).toBe(`${expected}%`);
  });
});

// What the document code does: it finds the elements by id and sets their
// text and classes itself.
function writeAsDocumentCode() {
  byId('save-status').textContent = '已保存';
  byId('save-status').className = 'text-green-500 save-status-animate';
  byId('stats-lines').textContent = '12 行';
  byId('stats-words').textContent = '345 字符';
  byId('stats-encoding').textContent = 'windows-1252';
}

const sharedIds = ['save-status', 'stats-lines', 'stats-words', 'stats-encoding'];

describe('StatusBar elements written by the document code', () => {
  it('renders none of their text as React children, so React never owns it', () => {
    const markup = renderToStaticMarkup(<StatusBar />);
    for (const id of sharedIds) {
      expect(markup).toMatch(new RegExp(`<(span|button) [^>]*id="${id}"[^>]*></(span|button)>`));
    }
  });

  // Each step re-renders the bar without changing the language or the shown encoding.
  const rerenders: [string, () => void][] = [
    ['a zoom change', () => fireEvent.click(screen.getByTestId('zoom-in'))],
    ['opening and closing the menu', () => [0, 1].forEach(() => fireEvent.click(encodingButton()))],
    ['another document without a remembered encoding', () => setStore({ activeFile: 'other.md' })],
    ['the active document closing', () => setStore({ activeFile: null })],
    ['an encoding remembered for another path', () => setStore({ fileEncodings: { 'x.md': 'GBK' } })],
  ];

  it.each(rerenders)('keep what was written across %s', (_what, rerender) => {
    const view = render(<StatusBar />);
    const elements = sharedIds.map(byId);
    writeAsDocumentCode();
    rerender();
    view.rerender(<StatusBar />);
    expect(sharedIds.map(byId)).toEqual(elements);
    expect(byId('save-status').textContent).toBe('已保存');
    expect(byId('save-status').className).toBe('text-green-500 save-status-animate');
    expect(byId('stats-lines').textContent).toBe('12 行');
    expect(byId('stats-words').textContent).toBe('345 字符');
    expect(encodingButton().textContent).toBe('windows-1252');
  });

  it('reset the counts to the zero texts of a new language, and leave the rest', () => {
    render(<StatusBar />);
    writeAsDocumentCode();
    setStore({ locale: 'en' });
    expect(byId('stats-lines').textContent).toBe('0 lines');
    expect(byId('stats-words').textContent).toBe('0 words');
    expect(byId('save-status').textContent).toBe('已保存');
    expect(encodingButton().textContent).toBe('windows-1252');
    writeAsDocumentCode();
    setStore({ zoom: 120 });
    expect(byId('stats-lines').textContent).toBe('12 行');
  });

  // [store change, encoding shown afterwards]
  it.each([
    ['the active document gets a remembered encoding', { activeFile: doc, fileEncodings: { [doc]: 'GBK' } }, 'GBK'],
    ['a document with a remembered encoding becomes active', { activeFile: 'b.md', fileEncodings: { 'b.md': 'Big5' } }, 'Big5'],
  ])('show the store encoding again when %s', (_what, change, shown) => {
    render(<StatusBar />);
    writeAsDocumentCode();
    setStore(change);
    expect(encodingButton().textContent).toBe(shown);
    expect(byId('stats-lines').textContent).toBe('12 行');
  });

  it('show UTF-8 again when the shown encoding goes back to the default', () => {
    useAppStore.setState({ activeFile: doc, fileEncodings: { [doc]: 'GBK' } });
    render(<StatusBar />);
    writeAsDocumentCode();
    setStore({ activeFile: 'plain.md' });
    expect(encodingButton().textContent).toBe('UTF-8');
  });
});

describe('StatusBar encoding menu', () => {
  const openMenu = () => fireEvent.click(encodingButton());
  const highlighted = () => entries().filter((entry) => entry.classList.contains('text-primary'));

  it('lists the encodings in order when the button is clicked', () => {
    render(<StatusBar />);
    expect(menu()).toBeNull();
    openMenu();
    expect(entries().map((entry) => entry.textContent)).toEqual(
      ['UTF-8', 'GBK', 'GB2312', 'Shift_JIS', 'ISO-8859-1', 'Windows-1252', 'Big5'],
    );
  });

  it.each(['UTF-8', 'GBK', 'GB2312', 'Shift_JIS', 'ISO-8859-1', 'Windows-1252', 'Big5'])(
    'choosing %s for the active document remembers it, closes the menu and asks for a reload',
    (encoding) => {
      const heard = vi.fn();
      window.addEventListener('encoding:change', heard);
      useAppStore.setState({ activeFile: doc, fileEncodings: { [doc]: 'windows-1252', 'x.md': 'GBK' } });
      render(<StatusBar />);
      openMenu();
      fireEvent.click(screen.getByRole('menuitem', { name: encoding }));
      window.removeEventListener('encoding:change', heard);
      expect(useAppStore.getState().fileEncodings).toEqual({ [doc]: encoding, 'x.md': 'GBK' });
      expect(heard.mock.calls.map(([event]) => (event as CustomEvent).detail)).toEqual([{ path: doc, encoding }]);
      expect(menu()).toBeNull();
      expect(encodingButton().textContent).toBe(encoding);
      openMenu();
      expect(highlighted().map((entry) => entry.textContent)).toEqual([encoding]);
    },
  );

  it('without an active document, a choice changes nothing and the menu stays open', () => {
    const heard = vi.fn();
    window.addEventListener('encoding:change', heard);
    render(<StatusBar />);
    openMenu();
    fireEvent.click(screen.getByRole('menuitem', { name: 'GBK' }));
    window.removeEventListener('encoding:change', heard);
    expect(heard).not.toHaveBeenCalled();
    expect(useAppStore.getState().fileEncodings).toEqual({});
    expect(menu()).not.toBeNull();
    expect(encodingButton().textContent).toBe('UTF-8');
  });

  // [encoding remembered for the active document, entries highlighted]
  it.each([
    [undefined, ['UTF-8']],
    ['GBK', ['GBK']],
    ['Shift_JIS', ['Shift_JIS']],
    ['gbk', []],
    ['WINDOWS-1252', []],
    ['UTF-16LE', []],
  ])('with %s remembered, highlights %j', (remembered, expected) => {
    useAppStore.setState({ activeFile: doc, fileEncodings: remembered ? { [doc]: remembered } : {} });
    render(<StatusBar />);
    openMenu();
    expect(highlighted().map((entry) => entry.textContent)).toEqual(expected);
    expect(highlighted().every((entry) => entry.classList.contains('font-medium'))).toBe(true);
  });

  // [what happens, menu open afterwards, action]
  const closing: [string, boolean, () => void][] = [
    ['a click on the encoding button', false, () => fireEvent.click(encodingButton())],
    ['a click elsewhere in the window', false, () => fireEvent.click(document.body)],
    ['a click on the zoom button', false, () => fireEvent.click(screen.getByTestId('zoom-in'))],
    ['a click on the menu between entries', true, () => fireEvent.click(menu() as Element)],
    ['a press elsewhere without a click', true, () => fireEvent.mouseDown(document.body)],
  ];

  it.each(closing)('after %s the menu is open: %s', (_what, openAfter, action) => {
    render(<StatusBar />);
    openMenu();
    action();
    expect(menu() !== null).toBe(openAfter);
  });

  it('keeps clicks inside the menu from reaching the window', () => {
    const windowClicks = vi.fn();
    window.addEventListener('click', windowClicks);
    render(<StatusBar />);
    openMenu();
    windowClicks.mockClear();
    fireEvent.click(screen.getByRole('menuitem', { name: 'Big5' }));
    fireEvent.click(menu() as Element);
    window.removeEventListener('click', windowClicks);
    expect(windowClicks).not.toHaveBeenCalled();
  });

  it('listens for window clicks only while the menu is open', () => {
    const added = vi.spyOn(window, 'addEventListener');
    const removed = vi.spyOn(window, 'removeEventListener');
    const clicks = (spy: typeof added) => spy.mock.calls.filter(([type]) => type === 'click').map(([, fn]) => fn);
    render(<StatusBar />);
    expect(clicks(added)).toHaveLength(0);
    openMenu();
    expect(clicks(added)).toHaveLength(1);
    fireEvent.click(document.body);
    expect(clicks(removed)).toEqual(clicks(added));
    added.mockRestore();
    removed.mockRestore();
  });
});
