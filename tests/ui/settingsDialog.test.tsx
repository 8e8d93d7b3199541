import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SettingsDialog } from '../../ui/shell/SettingsDialog';
import { useAppStore, type AppStore } from '../../ui/store/useAppStore';

const storeKey = 'norvane:store';
const defaults = useAppStore.getState();

type TabName = 'appearance' | 'editor';
const tabLabels: Record<TabName, RegExp> = { appearance: /^(外观|Appearance)$/, editor: /^(编辑|Editor)$/ };

// Lays `state` over the defaults and forgets the record that writing it left.
function startFrom(state: Partial<AppStore>): void {
  act(() => useAppStore.setState({ ...defaults, ...state }, true));
  localStorage.clear();
}

function storedRecord(): Record<string, unknown> | null {
  const text = localStorage.getItem(storeKey);
  return text === null ? null : JSON.parse(text).state;
}

function openDialog(tab: TabName = 'appearance') {
  const view = render(<SettingsDialog isOpen onClose={() => {}} />);
  fireEvent.click(screen.getByRole('tab', { name: tabLabels[tab] }));
  return view;
}

const byTestId = (id: string) => () => fireEvent.click(screen.getByTestId(id));
const byName = (name: string) => () => fireEvent.click(screen.getByRole('button', { name }));
const slide = (sectionId: string, value: string) => () =>
  fireEvent.change(within(screen.getByTestId(sectionId)).getByRole('slider'), { target: { value } });
const flipSwitch = () => fireEvent.click(screen.getByRole('switch'));

// Names of the marked choices: their identifier, or their text when they have none.
function markedChoices(): string[] {
  return Array.from(screen.getByRole('dialog').querySelectorAll<HTMLElement>('[aria-pressed="true"]')).map(
    (button) => button.dataset.testid ?? button.textContent ?? '',
  );
}

beforeEach(() => startFrom({}));
afterEach(cleanup);

describe('closed', () => {
  it('renders nothing while isOpen is false', () => {
    const { container } = render(<SettingsDialog isOpen={false} onClose={() => {}} />);
    expect(container.innerHTML).toBe('');
  });
});

describe('controls', () => {
  const cases: [string, TabName, Partial<AppStore>, () => void, keyof AppStore, unknown][] = [
    ['"中文"', 'appearance', { locale: 'en' }, byTestId('locale-zh'), 'locale', 'zh'],
    ['"English"', 'appearance', {}, byTestId('locale-en'), 'locale', 'en'],
    ['font DM Sans', 'appearance', { editorFont: 'Georgia' }, byName('DM Sans'), 'editorFont', 'DM Sans, Noto Sans SC, sans-serif'],
    ['font Literata', 'appearance', {}, byName('Literata'), 'editorFont', 'Literata, Noto Serif SC, serif'],
    ['font JetBrains Mono', 'appearance', {}, byName('JetBrains Mono'), 'editorFont', 'JetBrains Mono, monospace'],
    ['font Noto Sans SC', 'appearance', {}, byName('Noto Sans SC'), 'editorFont', 'Noto Sans SC, DM Sans, sans-serif'],
    ['font System Default', 'appearance', {}, byName('System Default'), 'editorFont', 'system-ui, sans-serif'],
    ['font size slider', 'appearance', {}, slide('font-size-setting', '20'), 'editorFontSize', 20],
    ['font size slider at its low end', 'appearance', {}, slide('font-size-setting', '12'), 'editorFontSize', 12],
    ['line height slider', 'appearance', {}, slide('line-height-setting', '2.25'), 'editorLineHeight', 2.25],
    ['line height slider at its low end', 'appearance', {}, slide('line-height-setting', '1'), 'editorLineHeight', 1],
    ['page width slider', 'appearance', {}, slide('page-width-setting', '1000'), 'editorPageWidth', 1000],
    ['page width slider at its high end', 'appearance', {}, slide('page-width-setting', '1200'), 'editorPageWidth', 1200],
    ['auto-save switch turned off', 'editor', { autoSave: true }, flipSwitch, 'autoSave', false],
    ['auto-save switch turned on', 'editor', { autoSave: false }, flipSwitch, 'autoSave', true],
    ['interval "5s"', 'editor', {}, byTestId('auto-save-interval-5'), 'autoSaveInterval', 5],
    ['interval "10s"', 'editor', { autoSaveInterval: 60 }, byTestId('auto-save-interval-10'), 'autoSaveInterval', 10],
    ['interval "30s"', 'editor', {}, byTestId('auto-save-interval-30'), 'autoSaveInterval', 30],
    ['interval "60s"', 'editor', {}, byTestId('auto-save-interval-60'), 'autoSaveInterval', 60],
    ['absolute image paths', 'editor', {}, byTestId('image-path-absolute'), 'imagePathMode', 'absolute'],
    ['relative image paths', 'editor', { imagePathMode: 'absolute' }, byTestId('image-path-relative'), 'imagePathMode', 'relative'],
  ];

  it.each(cases)('%s on tab %s sets and persists its field at once', (_name, tab, start, use, field, expected) => {
    startFrom(start);
    openDialog(tab);
    expect(storedRecord()).toBeNull();
    use();
    expect(useAppStore.getState()[field]).toBe(expected);
    expect(storedRecord()?.[field]).toBe(expected);
  });
});

describe('marked choices', () => {
  const cases: [string, TabName, Partial<AppStore>, string[]][] = [
    ['the defaults', 'appearance', {}, ['locale-zh', 'DM Sans']],
    ['English', 'appearance', { locale: 'en' }, ['locale-en', 'DM Sans']],
    ['a listed font', 'appearance', { editorFont: 'JetBrains Mono, monospace' }, ['locale-zh', 'JetBrains Mono']],
    ['a font name without its fallbacks', 'appearance', { editorFont: 'DM Sans' }, ['locale-zh']],
    ['an unlisted font', 'appearance', { editorFont: 'Georgia, serif' }, ['locale-zh']],
    ['the editor defaults', 'editor', {}, ['auto-save-interval-10', 'image-path-relative']],
    ['a listed interval', 'editor', { autoSaveInterval: 60, imagePathMode: 'absolute' }, ['auto-save-interval-60', 'image-path-absolute']],
    ['an unlisted interval', 'editor', { autoSaveInterval: 15 }, ['image-path-relative']],
    ['auto save off', 'editor', { autoSave: false, autoSaveInterval: 30 }, ['image-path-relative']],
  ];

  it.each(cases)('with %s (tab %s) marks %j', (_name, tab, start, expected) => {
    startFrom(start);
    openDialog(tab);
    expect(markedChoices()).toEqual(expected);
  });

  it('shows the check mark only on the current font', () => {
    startFrom({ editorFont: 'Literata, Noto Serif SC, serif' });
    openDialog();
    const fonts = within(screen.getByTestId('font-setting')).getAllByRole('button');
    expect(fonts.map((button) => button.querySelector('svg') !== null)).toEqual([false, true, false, false, false]);
  });

  it('sets each font button in its own font', () => {
    openDialog();
    const fonts = within(screen.getByTestId('font-setting')).getAllByRole('button');
    // The style serialiser quotes family names that hold spaces.
    const family = (button: HTMLElement) => button.style.fontFamily.replaceAll('"', '');
    expect(fonts.map((button) => [button.textContent, family(button)])).toEqual([
      ['DM Sans', 'DM Sans, Noto Sans SC, sans-serif'],
      ['Literata', 'Literata, Noto Serif SC, serif'],
      ['JetBrains Mono', 'JetBrains Mono, monospace'],
      ['Noto Sans SC', 'Noto Sans SC, DM Sans, sans-serif'],
      ['System Default', 'system-ui, sans-serif'],
    ]);
  });
});

describe('sliders', () => {
  const labelCases: [Partial<AppStore>, string, string][] = [
    [{}, 'font-size-setting', '16px'],
    [{}, 'line-height-setting', '1.75'],
    [{}, 'page-width-setting', '780px'],
    [{ editorLineHeight: 1 }, 'line-height-setting', '1.00'],
    [{ editorLineHeight: 3 }, 'line-height-setting', '3.00'],
    [{ editorFontSize: 30 }, 'font-size-setting', '30px'],
    [{ editorFontSize: 13.4 }, 'font-size-setting', '13.4px'],
    [{ editorLineHeight: 1.8 }, 'line-height-setting', '1.80'],
    [{ editorPageWidth: 500 }, 'page-width-setting', '500px'],
    [{ editorPageWidth: 789 }, 'page-width-setting', '789px'],
  ];

  it.each(labelCases)('with %j, %s reads %s and leaves the store untouched', (start, id, label) => {
    startFrom(start);
    openDialog();
    expect(within(screen.getByTestId(id)).getByText(label)).toBeTruthy();
    expect(useAppStore.getState()).toMatchObject({ ...defaults, ...start });
    expect(storedRecord()).toBeNull();
  });

  // Snapping between two steps is the browser's; the range's clamp is checked here.
  const knobCases: [Partial<AppStore>, string, string][] = [
    [{}, 'font-size-setting', '16'],
    [{ editorFontSize: 30 }, 'font-size-setting', '24'],
    [{ editorFontSize: 8 }, 'font-size-setting', '12'],
    [{ editorLineHeight: 4 }, 'line-height-setting', '3'],
    [{ editorPageWidth: 500 }, 'page-width-setting', '600'],
  ];

  it.each(knobCases)('with %j, %s rests its knob at %s', (start, id, knob) => {
    startFrom(start);
    openDialog();
    expect((within(screen.getByTestId(id)).getByRole('slider') as HTMLInputElement).value).toBe(knob);
  });

  it.each([
    ['font-size-setting', '12', '24', '1', '12px', '24px'],
    ['line-height-setting', '1', '3', '0.25', '1.0', '3.0'],
    ['page-width-setting', '600', '1200', '20', '600px', '1200px'],
  ])('%s runs from %s to %s in steps of %s, marked %s and %s', (id, min, max, step, low, high) => {
    openDialog();
    const section = screen.getByTestId(id);
    const slider = within(section).getByRole('slider');
    expect([slider.getAttribute('min'), slider.getAttribute('max'), slider.getAttribute('step')]).toEqual([min, max, step]);
    expect(within(section).getByText(low)).toBeTruthy();
    expect(within(section).getByText(high)).toBeTruthy();
  });

  it('calls the setter at every step of a drag', () => {
    openDialog();
    const slider = within(screen.getByTestId('font-size-setting')).getByRole('slider');
    const seen: number[] = [];
    const stop = useAppStore.subscribe((state) => seen.push(state.editorFontSize));
    for (const value of ['17', '18', '19']) fireEvent.change(slider, { target: { value } });
    stop();
    expect(seen).toEqual([17, 18, 19]);
  });
});

describe('auto save', () => {
  it('hides the intervals while off and marks the kept interval when back on', () => {
    startFrom({ autoSaveInterval: 30 });
    openDialog('editor');
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('true');
    flipSwitch();
    expect(screen.getByRole('switch').getAttribute('aria-checked')).toBe('false');
    expect(screen.queryByTestId('auto-save-interval-30')).toBeNull();
    expect(useAppStore.getState().autoSaveInterval).toBe(30);
    flipSwitch();
    expect(screen.getByTestId('auto-save-interval-30').getAttribute('aria-pressed')).toBe('true');
  });
});

describe('language', () => {
  const texts: [TabName, string[], string[]][] = [
    [
      'appearance',
      ['编辑器设置', '外观', '编辑', '语言', '编辑器字体', '编辑器字号', '行高', '页面宽度'],
      ['Editor Settings', 'Appearance', 'Editor', 'Language', 'Editor Font', 'Editor Font Size', 'Line Height', 'Page Width'],
    ],
    [
      'editor',
      ['编辑器设置', '自动保存', '保存间隔', '图片路径模式', '相对路径', '使用相对于当前文件的路径', '绝对路径', '使用绝对路径'],
      [
        'Editor Settings',
        'Auto Save',
        'Save Interval',
        'Image Path Mode',
        'Relative Path',
        'Use path relative to current file',
        'Absolute Path',
        'Use absolute path',
      ],
    ],
  ];

  const showsAll = (shown: string[]) => shown.forEach((text) => expect(screen.getByText(text)).toBeTruthy());

  it.each(texts)('switches every text of tab %s at once and persists the choice', (tab, chinese, english) => {
    openDialog(tab);
    showsAll(chinese);
    act(() => useAppStore.getState().setLocale('en'));
    showsAll(english);
    chinese.filter((text) => !english.includes(text)).forEach((text) => expect(screen.queryByText(text)).toBeNull());
  });

  it('switches from the English button, persists "en" and keeps the fixed labels', () => {
    openDialog();
    fireEvent.click(screen.getByTestId('locale-en'));
    expect(screen.getByRole('heading').textContent).toBe('Editor Settings');
    expect(storedRecord()?.locale).toBe('en');
    expect([screen.getByTestId('locale-zh').textContent, screen.getByTestId('locale-en').textContent]).toEqual(['中文', 'English']);
  });

  it.each(['zh', 'en'] as const)('labels the intervals the same in %s', (locale) => {
    startFrom({ locale });
    openDialog('editor');
    const intervals = within(screen.getByTestId('auto-save')).getAllByRole('button');
    expect(intervals.map((button) => button.textContent)).toEqual(['5s', '10s', '30s', '60s']);
  });
});

describe('tabs', () => {
  const sectionIds = () =>
    Array.from(screen.getByRole('tabpanel').querySelectorAll('section')).map((section) => section.dataset.testid);
  const appearanceSections = ['language-setting', 'font-setting', 'font-size-setting', 'line-height-setting', 'page-width-setting'];

  it('opens on appearance after a fresh mount', () => {
    render(<SettingsDialog isOpen onClose={() => {}} />);
    expect(sectionIds()).toEqual(appearanceSections);
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('外观');
  });

  it('keeps the selected tab across closing and reopening', () => {
    const onClose = vi.fn();
    const { rerender } = openDialog('editor');
    expect(sectionIds()).toEqual(['auto-save', 'image-path-mode']);
    rerender(<SettingsDialog isOpen={false} onClose={onClose} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(<SettingsDialog isOpen onClose={onClose} />);
    expect(sectionIds()).toEqual(['auto-save', 'image-path-mode']);
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('编辑');
    fireEvent.click(screen.getByRole('tab', { name: '外观' }));
    expect(sectionIds()).toEqual(appearanceSections);
  });
});
