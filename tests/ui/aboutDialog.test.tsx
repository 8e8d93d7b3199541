import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AboutDialog } from '../../ui/shell/AboutDialog';
import { useAppStore, type Locale } from '../../ui/store/useAppStore';

const defaults = useAppStore.getState();

const card = () => screen.getByRole('dialog');
const targets = {
  overlay: () => card().parentElement as HTMLElement,
  page: () => document.body,
  document: () => document,
  card,
  picture: () => screen.getByRole('img'),
  heading: () => screen.getByRole('heading'),
  description: () => screen.getByText(/Markdown/),
  closeButton: () => screen.getByRole('button'),
};

type Target = keyof typeof targets;
type Step = [Target, 'mouseDown' | 'mouseUp' | 'click'] | [Target, 'keyDown', string];

function perform([target, event, key]: Step): void {
  fireEvent[event](targets[target](), key === undefined ? undefined : { key });
}

const translatedTexts: Record<Locale, string[]> = {
  zh: ['一个简洁优雅的 Markdown 编辑器', '支持实时预览、多种编辑模式和丰富的导出功能', '联系作者', '扫描二维码关注公众号，反馈问题与建议'],
  en: [
    'A clean and elegant Markdown editor',
    'With live preview, multiple editing modes, and rich export options',
    'Contact Author',
    'Scan QR code to follow our account for feedback',
  ],
};

// What the card shows in reading order, the description's two lines apart.
function shownTexts(): string[] {
  const description = targets.description();
  const lines = Array.from(description.childNodes, (node) => node.textContent).filter(Boolean);
  const rest = Array.from(card().querySelectorAll('p')).filter((element) => element !== description);
  return [...lines, ...rest.map((element) => element.textContent ?? '')] as string[];
}

function fixedContent() {
  const picture = targets.picture() as HTMLImageElement;
  return {
    monogram: screen.getByText('NV').textContent,
    heading: targets.heading().textContent,
    version: screen.getByText(/^v\d/).textContent,
    picture: [picture.getAttribute('src'), picture.alt],
  };
}

const expectedFixedContent = {
  monogram: 'NV',
  heading: 'Norvane',
  version: 'v0.1.0',
  picture: ['/qrcode.jpg', '公众号二维码'],
};

beforeEach(() => {
  useAppStore.setState(defaults, true);
  localStorage.clear();
});
afterEach(cleanup);

describe('content', () => {
  it('renders nothing while isOpen is false', () => {
    const { container } = render(<AboutDialog isOpen={false} onClose={() => {}} />);
    expect(container.innerHTML).toBe('');
  });

  it.each(['zh', 'en'] as const)('shows the %s texts around the fixed ones', (locale) => {
    useAppStore.setState({ locale });
    render(<AboutDialog isOpen onClose={() => {}} />);
    expect(shownTexts()).toEqual(translatedTexts[locale]);
    expect(fixedContent()).toEqual(expectedFixedContent);
  });

  it('switches the translated texts at once when the language changes while open', () => {
    render(<AboutDialog isOpen onClose={() => {}} />);
    act(() => useAppStore.getState().setLocale('en'));
    expect(shownTexts()).toEqual(translatedTexts.en);
    expect(fixedContent()).toEqual(expectedFixedContent);
  });

  it('shows the same content again after closing and reopening', () => {
    const { rerender } = render(<AboutDialog isOpen onClose={() => {}} />);
    rerender(<AboutDialog isOpen={false} onClose={() => {}} />);
    expect(screen.queryByRole('dialog')).toBeNull();
    rerender(<AboutDialog isOpen onClose={() => {}} />);
    expect(shownTexts()).toEqual(translatedTexts.zh);
    expect(fixedContent()).toEqual(expectedFixedContent);
  });
});

describe('closing', () => {
  const cases: [string, number, Step[]][] = [
    ['a press on the dark overlay', 1, [['overlay', 'mouseDown']]],
    ['a press elsewhere on the page', 1, [['page', 'mouseDown']]],
    ['a press on the card', 0, [['card', 'mouseDown']]],
    ['a press on the picture', 0, [['picture', 'mouseDown']]],
    ['a press on the heading', 0, [['heading', 'mouseDown']]],
    ['a press on the description', 0, [['description', 'mouseDown']]],
    ['a press on the close button', 0, [['closeButton', 'mouseDown']]],
    ['a full click on the close button', 1, [['closeButton', 'mouseDown'], ['closeButton', 'mouseUp'], ['closeButton', 'click']]],
    ['a click event on the overlay without a press', 0, [['overlay', 'click']]],
    ['a drag from the card out to the overlay', 0, [['card', 'mouseDown'], ['overlay', 'mouseUp'], ['overlay', 'click']]],
    ['a drag from the overlay into the card', 1, [['overlay', 'mouseDown'], ['card', 'mouseUp'], ['card', 'click']]],
    ['Escape', 1, [['document', 'keyDown', 'Escape']]],
    ['Escape on the close button', 1, [['closeButton', 'keyDown', 'Escape']]],
    ['Enter', 0, [['document', 'keyDown', 'Enter']]],
  ];

  it.each(cases)('%s asks to close %i time(s) and leaves hiding to the owner', (_name, calls, steps) => {
    const onClose = vi.fn();
    render(<AboutDialog isOpen onClose={onClose} />);
    steps.forEach(perform);
    expect(onClose).toHaveBeenCalledTimes(calls);
    expect(card()).toBeTruthy();
  });

  it('stops listening once closed or unmounted', () => {
    const onClose = vi.fn();
    const { rerender, unmount } = render(<AboutDialog isOpen onClose={onClose} />);
    rerender(<AboutDialog isOpen={false} onClose={onClose} />);
    perform(['document', 'keyDown', 'Escape']);
    perform(['page', 'mouseDown']);
    rerender(<AboutDialog isOpen onClose={onClose} />);
    unmount();
    perform(['document', 'keyDown', 'Escape']);
    perform(['page', 'mouseDown']);
    expect(onClose).not.toHaveBeenCalled();
  });
});
