import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { CommandPalette } from '../../ui/editor/palette/CommandPalette';
import { getDocumentText, setDocumentText } from '../../ui/editor/document/documentState';
import { isPaletteShortcut } from '../../ui/editor/palette/paletteRules';
import { useAppStore } from '../../ui/store/useAppStore';

const defaults = useAppStore.getState();

const pressShortcut = (init: KeyboardEventInit = { key: 'P', ctrlKey: true, shiftKey: true }) =>
  fireEvent.keyDown(window, init);
const input = () => screen.getByRole('textbox');
const shownIds = () => screen.queryAllByRole('option').map((row) => row.getAttribute('data-command-id'));
const selectedId = () =>
  screen.queryAllByRole('option').find((row) => row.getAttribute('aria-selected') === 'true')?.getAttribute('data-command-id') ??
  null;
const typeQuery = (query: string) => fireEvent.change(input(), { target: { value: query } });
const press = (key: string, times = 1) => {
  for (let i = 0; i < times; i += 1) fireEvent.keyDown(input(), { key });
};

function openPalette(locale: 'zh' | 'en' = 'en') {
  useAppStore.setState({ locale });
  render(<CommandPalette />);
  pressShortcut();
}

beforeEach(() => {
  useAppStore.setState(defaults, true);
  setDocumentText('');
});
afterEach(cleanup);

describe('opening and closing', () => {
  it('toggles with Mod+Shift+P, the letter in either case, and prevents the default', () => {
    render(<CommandPalette />);
    expect(screen.queryByRole('dialog')).toBeNull();
    const event = new KeyboardEvent('keydown', { key: 'p', ctrlKey: true, shiftKey: true, cancelable: true });
    act(() => void window.dispatchEvent(event));
    expect(event.defaultPrevented).toBe(true);
    expect(screen.getByRole('dialog')).toBeTruthy();
    pressShortcut({ key: 'P', ctrlKey: true, shiftKey: true });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  // At once: a key typed right after the shortcut lands in the query, not
  // on the panel, which takes no text.
  it('opens on "command-palette:open" with an empty query, the first row selected and the focus in the query at once', () => {
    render(<CommandPalette />);
    act(() => void window.dispatchEvent(new CustomEvent('command-palette:open')));
    expect(input()).toHaveProperty('value', '');
    expect(selectedId()).toBe('toggle-dark-mode');
    expect(document.activeElement).toBe(input());
  });

  it.each<[string, () => void, boolean]>([
    ['Escape in the query', () => press('Escape'), false],
    ['a press on the backdrop', () => fireEvent.mouseDown(screen.getByTestId('command-palette-overlay')), false],
    ['a press inside the panel', () => fireEvent.mouseDown(screen.getByRole('dialog')), true],
    ['a press on a row', () => fireEvent.mouseDown(screen.getAllByRole('option')[2]), true],
  ])('%s: still open = %s', (_name, step, stillOpen) => {
    openPalette();
    step();
    expect(screen.queryByRole('dialog') !== null).toBe(stillOpen);
  });

  it('starts afresh each time it opens', () => {
    openPalette();
    typeQuery('toggle');
    press('ArrowDown', 2);
    press('Escape');
    pressShortcut();
    expect(input()).toHaveProperty('value', '');
    expect(shownIds()).toHaveLength(13);
    expect(selectedId()).toBe('toggle-dark-mode');
  });
});

describe('filtering', () => {
  it.each<[string, 'zh' | 'en', string[] | number]>([
    ['  ', 'en', 13],
    ['', 'zh', 13],
    ['file', 'en', ['save-file', 'search-files', 'new-file']],
    ['FILE', 'en', ['save-file', 'search-files', 'new-file']],
    ['file ', 'en', []],
    ['toggle', 'en', ['toggle-dark-mode', 'toggle-sidebar', 'toggle-source-mode', 'typewriter-mode', 'focus-mode']],
    ['front matter', 'en', ['edit-frontmatter', 'remove-frontmatter']],
    ['切换', 'zh', ['toggle-dark-mode', 'toggle-sidebar', 'toggle-source-mode', 'typewriter-mode', 'focus-mode']],
  ])('the query "%s" (%s) shows %j', (query, locale, expected) => {
    openPalette(locale);
    typeQuery(query);
    if (typeof expected === 'number') expect(shownIds()).toHaveLength(expected);
    else expect(shownIds()).toEqual(expected);
  });

  it('says so when nothing matches', () => {
    openPalette();
    typeQuery('nothing like this');
    expect(screen.getByText('No matching commands')).toBeTruthy();
  });

  it('shows the labels, categories and shortcuts of the current locale', () => {
    openPalette('zh');
    const row = screen.getAllByRole('option')[0];
    expect(row.textContent).toBe('视图切换暗色模式Ctrl+Shift+L');
    expect(input().getAttribute('placeholder')).toBe('搜索命令...');
  });
});

describe('keys in the query', () => {
  it('ArrowDown stops at the last shown row and ArrowUp at the first', () => {
    openPalette();
    typeQuery('toggle');
    press('ArrowDown', 10);
    expect(selectedId()).toBe('focus-mode');
    press('ArrowUp', 10);
    expect(selectedId()).toBe('toggle-dark-mode');
  });

  it('a change of the query selects the first row again', () => {
    openPalette();
    press('ArrowDown', 3);
    typeQuery('o');
    expect(selectedId()).toBe(shownIds()[0]);
  });

  it('with no match, ArrowDown and Enter run nothing, and a matching query then runs its first row', () => {
    openPalette();
    typeQuery('zzz');
    press('ArrowDown', 3);
    press('Enter');
    expect(screen.getByRole('dialog')).toBeTruthy();
    typeQuery('focus');
    press('ArrowDown');
    press('Enter');
    expect(useAppStore.getState().focusMode).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('Enter runs the selected command and closes', () => {
    openPalette();
    press('ArrowDown', 2);
    press('Enter');
    expect(useAppStore.getState().isSourceMode).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('moving the mouse onto a row selects it and a click runs it', () => {
    openPalette();
    const rows = screen.getAllByRole('option');
    fireEvent.mouseEnter(rows[7]);
    expect(selectedId()).toBe('typewriter-mode');
    fireEvent.click(rows[7]);
    expect(useAppStore.getState().typewriterMode).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});

describe('commands', () => {
  const runCommand = (id: string) => {
    openPalette();
    fireEvent.click(screen.getAllByRole('option').find((row) => row.getAttribute('data-command-id') === id) as HTMLElement);
  };

  const sentEvents = () => {
    const sent: [string, unknown][] = [];
    const names = ['export:open', 'templates:open', 'frontmatter:edit', 'frontmatter:remove', 'lint:fix'];
    const listener = (event: Event) => sent.push([event.type, (event as CustomEvent).detail ?? null]);
    for (const name of names) window.addEventListener(name, listener);
    return { sent, stop: () => names.forEach((name) => window.removeEventListener(name, listener)) };
  };

  it.each([
    ['export', 'export:open'],
    ['manage-templates', 'templates:open'],
    ['edit-frontmatter', 'frontmatter:edit'],
    ['remove-frontmatter', 'frontmatter:remove'],
  ])('%s sends "%s"', (id, event) => {
    const { sent, stop } = sentEvents();
    runCommand(id);
    stop();
    expect(sent).toEqual([[event, null]]);
  });

  it.each([
    ['dark', 'light'],
    ['light', 'dark'],
    ['system', 'dark'],
    ['rose', 'dark'],
  ])('toggle-dark-mode turns %s into %s', (before, after) => {
    useAppStore.setState({ activeTheme: before });
    runCommand('toggle-dark-mode');
    expect(useAppStore.getState().activeTheme).toBe(after);
  });

  it('insert-toc replaces the document through "lint:fix"', () => {
    setDocumentText('Intro\n\n# A\n## B');
    const { sent, stop } = sentEvents();
    runCommand('insert-toc');
    stop();
    const expected = 'Intro\n\n## 目录\n\n- [A](#a)\n  - [B](#b)\n\n# A\n## B';
    expect(getDocumentText()).toBe(expected);
    expect(sent).toEqual([['lint:fix', { content: expected }]]);
  });

  it.each([
    ['an empty document', ''],
    ['a document without headings up to level 3', 'text\n#### deep'],
  ])('insert-toc leaves %s alone and sends nothing', (_name, text) => {
    setDocumentText(text);
    const { sent, stop } = sentEvents();
    runCommand('insert-toc');
    stop();
    expect(getDocumentText()).toBe(text);
    expect(sent).toEqual([]);
  });
});

describe('isPaletteShortcut', () => {
  const keys = (key: string, mods: { ctrl?: boolean; meta?: boolean; shift?: boolean }) => ({
    key,
    ctrlKey: mods.ctrl ?? false,
    metaKey: mods.meta ?? false,
    shiftKey: mods.shift ?? false,
  });
  it.each<[string, ReturnType<typeof keys>, string, boolean]>([
    ['Ctrl+Shift+P on Linux', keys('P', { ctrl: true, shift: true }), 'Linux x86_64', true],
    ['Meta+Shift+P on Linux', keys('P', { meta: true, shift: true }), 'Linux x86_64', false],
    ['Ctrl+P without Shift', keys('p', { ctrl: true }), 'Linux x86_64', false],
    ['Meta+Shift+p on a Mac', keys('p', { meta: true, shift: true }), 'MacIntel', true],
    ['Ctrl+Shift+P on a Mac', keys('P', { ctrl: true, shift: true }), 'MacIntel', false],
    ['Ctrl+Shift+O', keys('O', { ctrl: true, shift: true }), 'Win32', false],
  ])('%s: %s', (_name, pressed, platform, expected) => {
    expect(isPaletteShortcut(pressed, platform)).toBe(expected);
  });
});
