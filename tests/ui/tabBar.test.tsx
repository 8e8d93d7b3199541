import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TabBar } from '../../ui/shell/TabBar';
import { useAppStore } from '../../ui/store/useAppStore';

const setActiveFile = vi.fn();
const closeFile = vi.fn();
const scrollBy = vi.fn();

beforeEach(() => {
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ locale: 'en' });
  setActiveFile.mockClear();
  closeFile.mockClear();
  scrollBy.mockClear();
  HTMLElement.prototype.scrollBy = scrollBy;
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const openTabs = (openFiles: string[], activeFile: string | null) => useAppStore.setState({ openFiles, activeFile });
const tabs = () => screen.getAllByRole('tab');
const tabNamed = (label: string) => screen.getAllByRole('tab').find((tab) => tab.firstElementChild?.textContent === label)!;
const labels = () => tabs().map((tab) => tab.firstElementChild?.textContent);
const closeButton = (label: string) => screen.getByRole('button', { name: `Close ${label}` });
const strip = () => screen.getByRole('tablist');
const scrollButtonNames = () =>
  screen
    .queryAllByRole('button')
    .map((button) => button.getAttribute('aria-label'))
    .filter((name) => name?.startsWith('Scroll'));

// jsdom lays nothing out, so the strip's measures are set by hand.
function measureStrip(element: HTMLElement, scrollLeft: number, scrollWidth: number, clientWidth: number) {
  Object.defineProperty(element, 'scrollWidth', { configurable: true, value: scrollWidth });
  Object.defineProperty(element, 'clientWidth', { configurable: true, value: clientWidth });
  element.scrollLeft = scrollLeft;
}

function measureEveryStrip(scrollWidth: number, clientWidth: number) {
  vi.spyOn(HTMLElement.prototype, 'scrollWidth', 'get').mockReturnValue(scrollWidth);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(clientWidth);
}

describe('TabBar rendering', () => {
  it('renders nothing without open documents', () => {
    const { container } = render(<TabBar />);
    expect(container.innerHTML).toBe('');
  });

  it('shows one tab per open document in store order, labelled by file name', () => {
    openTabs(['C:\\Notes\\plan.md', './ideas.md', '未保存文档1.md', 'C:\\Notes\\sub/idea.md'], './ideas.md');
    render(<TabBar />);
    expect(labels()).toEqual(['plan.md', 'ideas.md', '未保存文档1.md', 'sub/idea.md']);
  });

  it('keeps two documents with the same file name apart', () => {
    openTabs(['C:\\a\\note.md', 'C:\\b\\note.md'], 'C:\\b\\note.md');
    useAppStore.setState({ setActiveFile, closeFile });
    render(<TabBar />);
    expect(labels()).toEqual(['note.md', 'note.md']);
    fireEvent.mouseDown(tabs()[0]);
    expect(setActiveFile).toHaveBeenCalledWith('C:\\a\\note.md');
    expect(tabs().map((tab) => tab.getAttribute('aria-selected'))).toEqual(['false', 'true']);
  });

  it('draws the active tab in the foreground colour and semi-bold, the others muted', () => {
    openTabs(['a.md', 'b.md'], 'b.md');
    render(<TabBar />);
    expect(tabNamed('b.md').className).toContain('text-foreground font-semibold');
    expect(tabNamed('a.md').className).toContain('text-muted-foreground');
    expect(tabNamed('a.md').className).not.toContain('font-semibold');
  });

  it('follows the store when a document opens', () => {
    openTabs(['a.md'], 'a.md');
    render(<TabBar />);
    act(() => useAppStore.getState().openFile('/x/b.md'));
    expect(labels()).toEqual(['a.md', 'b.md']);
    expect(tabNamed('b.md').getAttribute('aria-selected')).toBe('true');
  });

  it.each<[string, string[], string | null, Record<string, boolean>]>([
    ['a single inactive tab', ['a.md'], null, { 'a.md': true }],
    ['a single active tab', ['a.md'], 'a.md', { 'a.md': true }],
    ['several tabs', ['a.md', 'b.md', 'c.md'], 'b.md', { 'a.md': false, 'b.md': true, 'c.md': false }],
    ['several tabs, none active', ['a.md', 'b.md'], null, { 'a.md': false, 'b.md': false }],
  ])('with %s the close buttons that always show are %j', (_case, openFiles, activeFile, alwaysShown) => {
    openTabs(openFiles, activeFile);
    render(<TabBar />);
    for (const [label, shown] of Object.entries(alwaysShown)) {
      const classes = closeButton(label).className.split(' ');
      expect(classes.includes('opacity-100')).toBe(shown);
      expect(classes.includes('opacity-0')).toBe(!shown);
      expect(classes.includes('group-hover:opacity-100')).toBe(!shown);
    }
  });

  it('names the close buttons in English in both languages', () => {
    useAppStore.setState({ locale: 'zh' });
    openTabs(['C:\\笔记\\计划.md'], 'C:\\笔记\\计划.md');
    render(<TabBar />);
    expect(within(tabs()[0]).getByRole('button').getAttribute('aria-label')).toBe('Close 计划.md');
  });
});

describe('TabBar actions', () => {
  beforeEach(() => useAppStore.setState({ setActiveFile, closeFile }));

  it.each([
    ['an inactive tab', 'a.md'],
    ['the active tab', 'b.md'],
  ])('a press of the main button on %s activates it, leaving the focus and the caret where they are', (_case, label) => {
    openTabs(['/n/a.md', '/n/b.md'], '/n/b.md');
    render(<TabBar />);
    const defaultKept = fireEvent.mouseDown(tabNamed(label), { button: 0 });
    expect(setActiveFile).toHaveBeenCalledExactlyOnceWith(`/n/${label}`);
    expect(defaultKept).toBe(false);
    fireEvent.mouseUp(tabNamed(label), { button: 0 });
    fireEvent.click(tabNamed(label), { button: 0 });
    expect(setActiveFile).toHaveBeenCalledOnce();
    expect(closeFile).not.toHaveBeenCalled();
  });

  it.each([
    ['a field', () => document.body.appendChild(document.createElement('input')), false],
    [
      'an editor',
      () => {
        const editable = document.body.appendChild(document.createElement('div'));
        editable.setAttribute('contenteditable', 'true');
        editable.tabIndex = 0;
        return editable;
      },
      true,
    ],
  ])('a press on a tab takes the focus from %s only when it is no editor', (_case, make, kept) => {
    openTabs(['/n/a.md', '/n/b.md'], '/n/b.md');
    render(<TabBar />);
    const focused = make();
    focused.focus();
    fireEvent.mouseDown(tabNamed('a.md'), { button: 0 });
    expect(document.activeElement === focused).toBe(kept);
    focused.remove();
  });

  it.each([
    ['the middle button on a tab', () => fireEvent.mouseDown(tabNamed('a.md'), { button: 1 })],
    ['the right button on a tab', () => fireEvent.mouseDown(tabNamed('a.md'), { button: 2 })],
    ['the main button on its close button', () => fireEvent.mouseDown(closeButton('a.md'), { button: 0 })],
  ])('a press of %s activates nothing', (_case, press) => {
    openTabs(['/n/a.md', '/n/b.md'], '/n/b.md');
    render(<TabBar />);
    press();
    expect(setActiveFile).not.toHaveBeenCalled();
  });

  it.each([
    ['an inactive tab', 'a.md'],
    ['the active tab', 'b.md'],
  ])('the close button of %s closes it without activating it', async (_case, label) => {
    openTabs(['/n/a.md', '/n/b.md'], '/n/b.md');
    render(<TabBar />);
    fireEvent.click(closeButton(label));
    await waitFor(() => expect(closeFile).toHaveBeenCalledExactlyOnceWith(`/n/${label}`));
    expect(setActiveFile).not.toHaveBeenCalled();
  });

  it('closes nothing on a middle click', () => {
    openTabs(['/n/a.md', '/n/b.md'], '/n/b.md');
    render(<TabBar />);
    fireEvent.mouseDown(tabNamed('a.md'), { button: 1 });
    fireEvent.mouseUp(tabNamed('a.md'), { button: 1 });
    fireEvent(tabNamed('a.md'), new MouseEvent('auxclick', { bubbles: true, button: 1 }));
    expect(closeFile).not.toHaveBeenCalled();
  });
});

describe('TabBar closing through the store', () => {
  it.each([
    ['the active middle tab hands over to its left neighbour', 'b.md', 'b.md', ['a.md', 'c.md'], 'a.md'],
    ['the active first tab hands over to the new first tab', 'a.md', 'a.md', ['b.md', 'c.md'], 'b.md'],
    ['an inactive tab leaves the active one', 'c.md', 'a.md', ['b.md', 'c.md'], 'c.md'],
  ])('%s', async (_case, active, closed, remaining, activeAfter) => {
    openTabs(['a.md', 'b.md', 'c.md'], active);
    render(<TabBar />);
    fireEvent.click(closeButton(closed));
    await waitFor(() => expect(labels()).toEqual(remaining));
    expect(useAppStore.getState().activeFile).toBe(activeAfter);
    expect(tabNamed(activeAfter).getAttribute('aria-selected')).toBe('true');
  });

  it('takes no space once the last tab is closed', async () => {
    openTabs(['a.md'], 'a.md');
    const { container } = render(<TabBar />);
    fireEvent.click(closeButton('a.md'));
    await waitFor(() => expect(container.innerHTML).toBe(''));
  });
});

describe('TabBar scroll buttons', () => {
  it.each<[number, number, string[]]>([
    [1400, 600, ['Scroll Right']],
    [601, 600, []],
    [600, 600, []],
  ])('at mount with tabs %d px wide in %d px shows %j', (scrollWidth, clientWidth, shown) => {
    measureEveryStrip(scrollWidth, clientWidth);
    openTabs(['a.md', 'b.md'], 'a.md');
    render(<TabBar />);
    expect(scrollButtonNames()).toEqual(shown);
  });

  it('follows every scroll of the strip', () => {
    openTabs(['a.md', 'b.md'], 'a.md');
    render(<TabBar />);
    const steps: [number, string[]][] = [
      [200, ['Scroll Left', 'Scroll Right']],
      [799, ['Scroll Left']],
      [0, ['Scroll Right']],
    ];
    for (const [scrollLeft, shown] of steps) {
      measureStrip(strip(), scrollLeft, 1400, 600);
      fireEvent.scroll(strip());
      expect(scrollButtonNames()).toEqual(shown);
    }
  });

  it.each([
    ['Scroll Left', -200],
    ['Scroll Right', 200],
  ])('%s scrolls the strip smoothly by %d px', (name, left) => {
    openTabs(['a.md', 'b.md'], 'a.md');
    render(<TabBar />);
    measureStrip(strip(), 300, 1400, 600);
    fireEvent.scroll(strip());
    fireEvent.click(screen.getByRole('button', { name }));
    expect(scrollBy).toHaveBeenCalledExactlyOnceWith({ left, behavior: 'smooth' });
    expect(scrollBy.mock.contexts[0]).toBe(strip());
  });

  it('names the scroll buttons in the interface language', () => {
    useAppStore.setState({ locale: 'zh' });
    openTabs(['a.md', 'b.md'], 'a.md');
    render(<TabBar />);
    measureStrip(strip(), 300, 1400, 600);
    fireEvent.scroll(strip());
    expect(screen.getByRole('button', { name: '向左滚动' })).toBeTruthy();
    expect(screen.getByRole('button', { name: '向右滚动' })).toBeTruthy();
  });

  it('measures again when a document opens or closes, not when the window resizes', () => {
    openTabs(['a.md', 'b.md'], 'a.md');
    render(<TabBar />);
    measureStrip(strip(), 300, 1400, 600);
    fireEvent.scroll(strip());
    measureStrip(strip(), 0, 600, 600);
    fireEvent(window, new Event('resize'));
    expect(scrollButtonNames()).toEqual(['Scroll Left', 'Scroll Right']);
    act(() => useAppStore.getState().openFile('c.md'));
    expect(scrollButtonNames()).toEqual([]);
    measureStrip(strip(), 0, 1400, 600);
    act(() => useAppStore.getState().closeFile('c.md'));
    expect(scrollButtonNames()).toEqual(['Scroll Right']);
  });
});
