import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useLayoutEffect, useRef, useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { modalLayerOpen, useModalLayer } from '../../ui/kit/modalLayer';
import { useGlobalShortcuts } from '../../ui/shell/useGlobalShortcuts';

// A page in small: an editable element standing for the editor, and layers
// that open over it, one inside the other when asked.
function Layer({ name, onEscape, children }: { name: string; onEscape?: () => void; children?: React.ReactNode }) {
  const panelRef = useRef<HTMLDivElement>(null);
  useModalLayer(true, panelRef, onEscape);
  return (
    <div ref={panelRef} tabIndex={-1} data-testid={name}>
      <input aria-label={`${name} first`} />
      <button type="button">{`${name} last`}</button>
      {children}
    </div>
  );
}

let editorKeys: string[] = [];

function Page({ layers, onEscape }: { layers: number; onEscape?: () => void }) {
  return (
    <>
      <div contentEditable data-testid="editor" onKeyDown={(event) => editorKeys.push(event.key)}>
        Text under second.
      </div>
      <button type="button" data-testid="elsewhere">
        elsewhere
      </button>
      {layers >= 1 && (
        <Layer name="outer" onEscape={onEscape}>
          {layers >= 2 && <Layer name="inner" />}
        </Layer>
      )}
    </>
  );
}

const editor = () => screen.getByTestId('editor');

// A key pressed while the page first draws a layer: this runs after the
// layers drawn before it in the page, before the page paints.
function KeyAtFirstDraw() {
  useLayoutEffect(() => {
    fireEvent.keyDown(editor(), { key: 'K' });
  }, []);
  return null;
}

function showPage(layers: number, onEscape?: () => void) {
  const view = render(<Page layers={0} onEscape={onEscape} />);
  editor().focus();
  view.rerender(<Page layers={layers} onEscape={onEscape} />);
  return (next: number) => view.rerender(<Page layers={next} onEscape={onEscape} />);
}

beforeEach(() => {
  editorKeys = [];
});
afterEach(cleanup);

describe('a modal layer', () => {
  it('takes the focus, holds every key away from the page and gives the focus back on closing', () => {
    const show = showPage(1);
    expect(document.activeElement).toBe(screen.getByTestId('outer'));
    expect(modalLayerOpen()).toBe(true);

    // A key whose target is the editor (its focus was taken back by a
    // script) reaches neither it nor the window; the layer takes the focus.
    const windowKeys: string[] = [];
    const onWindowKey = (event: KeyboardEvent) => windowKeys.push(event.key);
    window.addEventListener('keydown', onWindowKey);
    for (const key of ['K', 'Backspace', 'Enter']) {
      const delivered = fireEvent.keyDown(editor(), { key });
      expect(delivered).toBe(false);
    }
    expect(editorKeys).toEqual([]);
    expect(windowKeys).toEqual([]);
    expect(document.activeElement).toBe(screen.getByTestId('outer'));

    // Keys inside the layer go where they are sent.
    fireEvent.keyDown(screen.getByLabelText('outer first'), { key: 'a' });
    expect(windowKeys).toEqual(['a']);
    window.removeEventListener('keydown', onWindowKey);

    show(0);
    expect(modalLayerOpen()).toBe(false);
    expect(document.activeElement).toBe(editor());
    fireEvent.keyDown(editor(), { key: 'x' });
    expect(editorKeys).toEqual(['x']);
  });

  it('holds the keys from the moment the page draws it, before its first paint', () => {
    const view = render(<><Page layers={0} />{null}</>);
    editor().focus();
    view.rerender(<><Page layers={1} /><KeyAtFirstDraw /></>);
    expect(editorKeys).toEqual([]);
    expect(document.activeElement).toBe(screen.getByTestId('outer'));
  });

  it('brings back focus that strays outside it, and Tab wraps at its ends', () => {
    showPage(1);
    act(() => screen.getByTestId('elsewhere').focus());
    expect(document.activeElement).toBe(screen.getByTestId('outer'));

    const [first, last] = [screen.getByLabelText('outer first'), screen.getByText('outer last')];
    // jsdom lays nothing out: every element counts as shown.
    vi.spyOn(HTMLElement.prototype, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);
    last.focus();
    fireEvent.keyDown(last, { key: 'Tab' });
    expect(document.activeElement).toBe(first);
    fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(last);
    vi.restoreAllMocks();
  });

  it("keeps the web view's undo and redo off the page behind it, and leaves them to its fields", () => {
    showPage(1);
    const panel = screen.getByTestId('outer');
    const cases: [HTMLElement, Partial<KeyboardEventInit>, boolean][] = [
      [panel, { key: 'z', ctrlKey: true }, false],
      [panel, { key: 'Z', ctrlKey: true, shiftKey: true }, false],
      [screen.getByText('outer last'), { key: 'y', ctrlKey: true }, false],
      [screen.getByLabelText('outer first'), { key: 'z', ctrlKey: true }, true],
      [panel, { key: 'c', ctrlKey: true }, true],
    ];
    for (const [target, keys, delivered] of cases) expect(fireEvent.keyDown(target, keys)).toBe(delivered);
  });

  it('closes on Escape when it says so, wherever the focus is', () => {
    const onEscape = vi.fn();
    showPage(1, onEscape);
    fireEvent.keyDown(screen.getByLabelText('outer first'), { key: 'Escape' });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(onEscape).toHaveBeenCalledTimes(2);
  });

  it('stacks: the inner layer holds the keys until it closes, then the outer one has the focus again', () => {
    const show = showPage(1);
    const outerField = screen.getByLabelText('outer first');
    outerField.focus();
    show(2);
    expect(document.activeElement).toBe(screen.getByTestId('inner'));
    const delivered = fireEvent.keyDown(outerField, { key: 'q' });
    expect(delivered).toBe(false);
    show(1);
    expect(document.activeElement).toBe(outerField);
    show(0);
    expect(document.activeElement).toBe(editor());
  });

  // The web view types at the page's selection whatever element has the
  // focus: a layer opened with a click on a button must take the selection
  // out of the editor as surely as one opened from inside it.
  it.each([
    ['from the editor, with a key', () => editor()],
    ['with a click on a button', () => screen.getByTestId('elsewhere')],
  ])('opened %s, holds no selection in the editor and gives it back at close', (_, focusedAtOpening) => {
    const view = render(<Page layers={0} />);
    const text = editor().firstChild!;
    const caret = document.createRange();
    caret.setStart(text, 'Text under sec'.length);
    // As the web view leaves it: the focus where the user put it, the
    // selection still in the editor.
    focusedAtOpening().focus();
    getSelection()!.removeAllRanges();
    getSelection()!.addRange(caret);

    view.rerender(<Page layers={1} />);
    expect(getSelection()!.rangeCount).toBe(0);
    expect(editor().contains(document.activeElement)).toBe(false);

    view.rerender(<Page layers={0} />);
    expect(document.activeElement).toBe(editor());
    const back = getSelection()!.getRangeAt(0);
    expect([back.startContainer, back.startOffset, back.collapsed]).toEqual([text, 'Text under sec'.length, true]);
  });

  it('gives no focus back to an element hidden meanwhile', () => {
    const show = showPage(1);
    editor().setAttribute('aria-hidden', 'true');
    show(0);
    expect(document.activeElement).not.toBe(editor());
  });
});

function ShellWithDialog() {
  const [open, setOpen] = useState(true);
  useGlobalShortcuts(() => {});
  const panelRef = useRef<HTMLDivElement>(null);
  useModalLayer(open, panelRef);
  return (
    <>
      {open && (
        <div ref={panelRef} tabIndex={-1}>
          <input aria-label="field" />
        </div>
      )}
      <button type="button" onClick={() => setOpen(false)}>
        close
      </button>
    </>
  );
}

describe('the shell shortcuts', () => {
  it('leave the document alone while a dialog holds the keys, and work again once it closes', () => {
    const undo = vi.fn();
    window.addEventListener('editor:undo', undo);
    render(<ShellWithDialog />);
    fireEvent.keyDown(screen.getByLabelText('field'), { key: 'z', ctrlKey: true });
    expect(undo).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('close'));
    fireEvent.keyDown(document.body, { key: 'z', ctrlKey: true });
    expect(undo).toHaveBeenCalledTimes(1);
    window.removeEventListener('editor:undo', undo);
  });
});
