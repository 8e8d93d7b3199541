import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ActivityBar, type SidebarTab } from '../../ui/shell/ActivityBar';
import { useAppStore } from '../../ui/store/useAppStore';

beforeEach(() => {
  useAppStore.setState({ activeTheme: 'system', locale: 'zh' });
});

afterEach(cleanup);

const tabLabels: [SidebarTab, string][] = [
  ['files', '文件'],
  ['outline', '大纲'],
  ['search', '搜索'],
];

function renderBar(activeTab: SidebarTab | null = 'files') {
  const onTabChange = vi.fn();
  const view = render(<ActivityBar activeTab={activeTab} onTabChange={onTabChange} />);
  return { ...view, onTabChange };
}

const item = (name: string) => screen.getByRole('button', { name });
const popup = () => document.querySelector('.theme-picker-popup');
const openPicker = () => fireEvent.click(item('主题'));

describe('ActivityBar tabs', () => {
  it('lists the tabs in order at the top, then separator, theme, settings and About at the bottom', () => {
    const { container } = renderBar();
    const top = container.querySelector('.activity-bar > .activity-bar-top') as HTMLElement;
    const bottom = container.querySelector('.activity-bar > .activity-bar-bottom') as HTMLElement;
    expect(within(top).getAllByRole('button').map((button) => button.title)).toEqual(['文件', '大纲', '搜索']);
    expect(bottom.firstElementChild?.className).toBe('activity-bar-separator');
    expect(within(bottom).getAllByRole('button').map((button) => button.title)).toEqual(['主题', '设置', '关于']);
  });

  it.each([...tabLabels.map(([key]) => [key] as [SidebarTab | null]), [null]])(
    'with %s selected, only that item is active and carries the indicator',
    (activeTab) => {
      const { container } = renderBar(activeTab);
      for (const [key, label] of tabLabels) {
        const selected = key === activeTab;
        expect(item(label).classList.contains('active')).toBe(selected);
        expect(item(label).querySelector('.activity-bar-indicator') !== null).toBe(selected);
      }
      expect(container.querySelectorAll('.activity-bar-indicator')).toHaveLength(activeTab === null ? 0 : 1);
    },
  );

  it.each(tabLabels)('a click on %s reports its key, selected or not', (key, label) => {
    for (const activeTab of ['files', 'search', null] as const) {
      const { onTabChange, unmount } = renderBar(activeTab);
      fireEvent.click(item(label));
      expect(onTabChange.mock.calls).toEqual([[key]]);
      unmount();
    }
  });

  it('moves the indicator when the owner selects another tab or none', () => {
    const onTabChange = vi.fn();
    const { rerender, container } = render(<ActivityBar activeTab="files" onTabChange={onTabChange} />);
    rerender(<ActivityBar activeTab="search" onTabChange={onTabChange} />);
    expect(item('搜索').classList.contains('active')).toBe(true);
    expect(item('文件').classList.contains('active')).toBe(false);
    rerender(<ActivityBar activeTab={null} onTabChange={onTabChange} />);
    expect(container.querySelector('.activity-bar-item.active')).toBeNull();
  });
});

describe('ActivityBar labels', () => {
  const english = ['Files', 'Outline', 'Search', 'Theme', 'Settings', 'About'];

  it('carries each text as title and accessible name, and follows the language', () => {
    const { container } = renderBar();
    act(() => useAppStore.setState({ locale: 'en' }));
    const items = [...container.querySelectorAll<HTMLButtonElement>('.activity-bar-item')];
    expect(items.map((button) => button.title)).toEqual(english);
    expect(items.map((button) => button.getAttribute('aria-label'))).toEqual(english);
  });
});

describe('ActivityBar dialog buttons', () => {
  it.each([
    ['设置', 'open-settings'],
    ['关于', 'open-about'],
  ])('%s sends %s on every click, without payload', (label, eventName) => {
    const heard = vi.fn();
    const others = vi.fn();
    const otherName = eventName === 'open-settings' ? 'open-about' : 'open-settings';
    window.addEventListener(eventName, heard);
    window.addEventListener(otherName, others);
    renderBar();
    fireEvent.click(item(label));
    fireEvent.click(item(label));
    window.removeEventListener(eventName, heard);
    window.removeEventListener(otherName, others);
    expect(heard).toHaveBeenCalledTimes(2);
    expect((heard.mock.calls[0][0] as CustomEvent).detail).toBeNull();
    expect(others).not.toHaveBeenCalled();
  });
});

// [id, label, kind]
const themeEntries: [string, string, 'mode' | 'scheme'][] = [
  ['system', '系统', 'mode'],
  ['light', '明亮', 'mode'],
  ['dark', '暗黑', 'mode'],
  ['default', '靛蓝', 'scheme'],
  ['rose', '玫瑰', 'scheme'],
  ['lavender', '薰衣草', 'scheme'],
  ['sky', '天空', 'scheme'],
  ['mint', '薄荷', 'scheme'],
  ['navy', '藏青', 'scheme'],
  ['sand', '沙丘', 'scheme'],
  ['peach', '蜜桃', 'scheme'],
];

function pressedEntries(): string[] {
  const buttons = within(popup() as HTMLElement).getAllByRole('button');
  return buttons.filter((button) => button.getAttribute('aria-pressed') === 'true').map((button) => button.textContent ?? '');
}

describe('theme picker entries', () => {
  it('offers the three modes in a row, then the eight schemes, with "system" selected at first start', () => {
    renderBar();
    expect(popup()).toBeNull();
    openPicker();
    const buttons = within(popup() as HTMLElement).getAllByRole('button');
    expect(buttons.map((button) => button.textContent)).toEqual(themeEntries.map(([, label]) => label));
    expect(pressedEntries()).toEqual(['系统']);
  });

  it.each(themeEntries)('choosing %s sets it as the theme, selects only it and keeps the popup open', (id, label) => {
    useAppStore.setState({ activeTheme: id === 'rose' ? 'dark' : 'rose' });
    renderBar();
    openPicker();
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(useAppStore.getState().activeTheme).toBe(id);
    expect(pressedEntries()).toEqual([label]);
    expect(popup()).not.toBeNull();
  });

  it.each(themeEntries)('the %s entry has a tooltip only when it is a scheme', (_id, label, kind) => {
    renderBar();
    openPicker();
    expect(screen.getByRole('button', { name: label }).title).toBe(kind === 'scheme' ? label : '');
  });

  it.each([
    ['靛蓝', 'linear-gradient(135deg, #4F46E5, #7C3AED)', '0 4px 12px #4F46E540'],
    ['玫瑰', 'linear-gradient(135deg, #F472B6, #EC4899)', '0 4px 12px #EC489940'],
    ['薰衣草', 'linear-gradient(135deg, #A78BFA, #8B5CF6)', '0 4px 12px #8B5CF640'],
    ['天空', 'linear-gradient(135deg, #38BDF8, #0EA5E9)', '0 4px 12px #0EA5E940'],
    ['薄荷', 'linear-gradient(135deg, #34D399, #10B981)', '0 4px 12px #10B98140'],
    ['藏青', 'linear-gradient(135deg, #1E3A5F, #0F172A)', '0 4px 12px #1E3A5F40'],
    ['沙丘', 'linear-gradient(135deg, #D4A574, #B8860B)', '0 4px 12px #B8860B40'],
    ['蜜桃', 'linear-gradient(135deg, #FB923C, #F97316)', '0 4px 12px #F9731640'],
  ])('the %s swatch is painted with its gradient and glow', (label, gradient, shadow) => {
    renderBar();
    openPicker();
    const swatch = screen.getByRole('button', { name: label }).querySelector('span') as HTMLElement;
    // The engine normalises the colours, so compare with the same value set on a probe.
    const probe = document.createElement('span');
    probe.style.background = gradient;
    expect(probe.style.background).not.toBe('');
    expect(swatch.style.background).toBe(probe.style.background);
    expect(swatch.style.boxShadow).toBe(shadow);
  });

  it.each([
    ['系统', 'text-foreground', 'none'],
    ['明亮', 'text-amber-500', 'none'],
    ['暗黑', 'text-slate-700', 'currentColor'],
  ])('an unselected %s icon is drawn in %s with fill %s', (label, colour, fill) => {
    useAppStore.setState({ activeTheme: 'rose' });
    renderBar();
    openPicker();
    const icon = screen.getByRole('button', { name: label }).querySelector('svg') as SVGElement;
    expect(icon.getAttribute('class')).toContain(colour);
    expect(icon.getAttribute('fill')).toBe(fill);
  });

  it('labels the entries in the interface language', () => {
    useAppStore.setState({ locale: 'en' });
    renderBar();
    fireEvent.click(item('Theme'));
    const buttons = within(popup() as HTMLElement).getAllByRole('button');
    expect(buttons.map((button) => button.textContent)).toEqual(
      ['System', 'Light', 'Dark', 'Indigo', 'Rose', 'Lavender', 'Sky', 'Mint', 'Navy', 'Sand', 'Peach'],
    );
  });
});

describe('theme picker opening and closing', () => {
  // [what happens, open afterwards, action]
  const cases: [string, boolean, () => void][] = [
    ['a click on the theme item', false, () => openPicker()],
    ['a press outside the bar', false, () => fireEvent.mouseDown(document.body)],
    ['a press on another bar item', false, () => fireEvent.mouseDown(item('设置'))],
    ['a press on a swatch', true, () => fireEvent.mouseDown(screen.getByRole('button', { name: '玫瑰' }))],
    ['a press on a mode', true, () => fireEvent.mouseDown(screen.getByRole('button', { name: '暗黑' }))],
    ['a press on the popup itself', true, () => fireEvent.mouseDown(popup() as Element)],
    ['a press on the theme item', true, () => fireEvent.mouseDown(item('主题'))],
    ['a click outside without a press', true, () => fireEvent.click(document.body)],
  ];

  it.each(cases)('with the popup open, after %s it is open: %s', (_what, openAfter, action) => {
    renderBar();
    openPicker();
    action();
    expect(popup() !== null).toBe(openAfter);
  });

  it('a press outside while closed keeps it closed, and the item opens it again', () => {
    renderBar();
    fireEvent.mouseDown(document.body);
    expect(popup()).toBeNull();
    openPicker();
    expect(popup()).not.toBeNull();
  });

  it('listens for presses on the document from mount to unmount, open or not', () => {
    const added = vi.spyOn(document, 'addEventListener');
    const removed = vi.spyOn(document, 'removeEventListener');
    const { unmount } = renderBar();
    const presses = (spy: typeof added) => spy.mock.calls.filter(([type]) => type === 'mousedown').map(([, fn]) => fn);
    expect(presses(added)).toHaveLength(1);
    openPicker();
    openPicker();
    expect(presses(added)).toHaveLength(1);
    expect(presses(removed)).toHaveLength(0);
    unmount();
    expect(presses(removed)).toEqual(presses(added));
    added.mockRestore();
    removed.mockRestore();
  });
});
