import { forceParsing } from '@codemirror/language';
import type { EditorView } from '@codemirror/view';
import { act, cleanup, fireEvent, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { getEditorBinding, getSourceView } from '../../ui/editor/document/documentState';
import { renderPreview } from '../../ui/editor/preview/renderPreview';
import { SourceEditor } from '../../ui/editor/source/SourceEditor';
import { SourceModeLayout } from '../../ui/editor/source/SourceModeLayout';

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] });
  // jsdom lays nothing out; the editor measures text ranges.
  Range.prototype.getClientRects = () => [] as unknown as DOMRectList;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function mount(content: string, onChange = vi.fn(), scrollPosRef = { current: -1 }) {
  const rendered = render(<SourceEditor content={content} onChange={onChange} scrollPosRef={scrollPosRef} />);
  const view = getSourceView() as EditorView;
  // The whole text parsed, as it is a moment after the editor opens: the
  // parse left over when the first one runs out of time (on a loaded machine)
  // would wait for a timer that the held clock never fires.
  act(() => forceParsing(view, view.state.doc.length, 10_000));
  return { ...rendered, view, onChange };
}

function press(view: EditorView, key: string, modifiers: KeyboardEventInit = {}): KeyboardEvent {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...modifiers });
  act(() => {
    view.contentDOM.dispatchEvent(event);
  });
  return event;
}

function type(view: EditorView, at: number, text: string): void {
  act(() => view.dispatch({ changes: { from: at, insert: text }, userEvent: 'input.type' }));
}

function endFrame(): void {
  act(() => vi.advanceTimersToNextFrame());
}

describe('source editor', () => {
  it.each([
    ['continues a list item', '- item', '- item\n- '],
    ['counts a numbered item up', '1. one', '1. one\n2. '],
    ['ends the list on an empty item', '- ', ''],
    ['ends a loose list on an empty item', '- item\n\n- ', '- item\n\n'],
  ])('on Enter at the end of the text %s', (_name, content, expected) => {
    const { view } = mount(content);
    act(() => view.dispatch({ selection: { anchor: content.length } }));
    press(view, 'Enter');
    expect(view.state.doc.toString()).toBe(expected);
  });

  it('undoes and redoes one step per key press, taking the press for itself', () => {
    const { view } = mount('one two');
    type(view, 0, 'A');
    type(view, view.state.doc.length, 'B');
    const undoPress = press(view, 'z', { ctrlKey: true });
    expect(view.state.doc.toString()).toBe('Aone two');
    expect(undoPress.defaultPrevented).toBe(true);
    const redoPress = press(view, 'y', { ctrlKey: true });
    expect(view.state.doc.toString()).toBe('Aone twoB');
    expect(redoPress.defaultPrevented).toBe(true);
  });

  it('lets the registered binding step through the same history and tell its depths', () => {
    const { view } = mount('text');
    type(view, 0, 'x');
    type(view, view.state.doc.length, 'y');
    const binding = getEditorBinding();
    act(() => binding?.undo());
    expect(view.state.doc.toString()).toBe('xtext');
    expect(binding?.historyDepths?.()).toEqual({ undo: 1, redo: 1 });
    act(() => binding?.redo());
    expect(view.state.doc.toString()).toBe('xtexty');
  });

  it('created with earlier texts, takes each later one as a step of its history and reports nothing', () => {
    const onChange = vi.fn();
    render(<SourceEditor content="three" history={['one', 'two']} onChange={onChange} scrollPosRef={{ current: -1 }} />);
    const view = getSourceView() as EditorView;
    endFrame();
    expect(onChange).not.toHaveBeenCalled();
    const binding = getEditorBinding();
    const undone = [view.state.doc.toString()];
    for (let press = 0; press < 3; press += 1) {
      act(() => binding?.undo());
      undone.push(view.state.doc.toString());
    }
    expect(undone).toEqual(['three', 'two', 'one', 'one']);
  });

  it('reports once per frame, and what changed meanwhile when the frame ends', () => {
    const { view, onChange } = mount('');
    type(view, 0, 'a');
    type(view, 1, 'b');
    expect(onChange.mock.calls).toEqual([['a']]);
    endFrame();
    expect(onChange.mock.calls).toEqual([['a'], ['ab']]);
    type(view, 2, 'c');
    expect(onChange).toHaveBeenCalledTimes(2);
    endFrame();
    endFrame();
    expect(onChange.mock.calls).toEqual([['a'], ['ab'], ['abc']]);
  });

  it('reports a held-back change at once when flushed, and only once', () => {
    const { view, onChange } = mount('');
    type(view, 0, 'a');
    type(view, 1, 'b');
    act(() => getEditorBinding()?.flushChanges());
    expect(onChange.mock.calls).toEqual([['a'], ['ab']]);
    endFrame();
    act(() => getEditorBinding()?.flushChanges());
    expect(onChange).toHaveBeenCalledTimes(2);
  });

  it('reports a held-back change as it goes', () => {
    const { view, onChange, unmount } = mount('');
    type(view, 0, 'a');
    type(view, 1, 'b');
    unmount();
    expect(onChange.mock.calls).toEqual([['a'], ['ab']]);
  });

  it('calls the change callback of its latest render', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { view, rerender } = mount('', first);
    rerender(<SourceEditor content="" onChange={second} scrollPosRef={{ current: -1 }} />);
    type(view, 0, 'a');
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith('a');
  });

  it('registers its view and binding while mounted', () => {
    const { view, unmount } = mount('# Notes');
    expect(view.state.doc.toString()).toBe('# Notes');
    expect(getEditorBinding()).not.toBeNull();
    unmount();
    expect(getSourceView()).toBeNull();
    expect(getEditorBinding()).toBeNull();
  });

  it('leaves its editable element empty once it is gone, for the web view keeps that element with its undo steps', () => {
    const { view, unmount } = mount('# Notes\n\nA line');
    expect(view.contentDOM.textContent).toContain('A line');
    unmount();
    expect(view.contentDOM.childNodes).toHaveLength(0);
  });

  it('adds no style rules to the page for a later editor of the same look', () => {
    const styleRules = () =>
      [...document.styleSheets, ...(document.adoptedStyleSheets ?? [])].reduce((count, sheet) => count + sheet.cssRules.length, 0);
    mount('first').unmount();
    const rules = styleRules();
    expect(rules).toBeGreaterThan(0);
    mount('second').unmount();
    mount('third').unmount();
    expect(styleRules()).toBe(rules);
  });

  it.each([
    [0.5, 500],
    [-1, 0],
  ])('restores the scroll ratio %s on the scrolling parent in the editor’s measuring pass 80 ms after it is created', (ratio, scrollTop) => {
    const pane = document.createElement('div');
    Object.defineProperty(pane, 'scrollHeight', { value: 2000 });
    Object.defineProperty(pane, 'clientHeight', { value: 1000 });
    document.body.append(pane);
    render(<SourceEditor content="text" onChange={vi.fn()} scrollPosRef={{ current: ratio }} />, { container: pane });
    act(() => vi.advanceTimersByTime(79));
    expect(pane.scrollTop).toBe(0);
    act(() => vi.advanceTimersByTime(1));
    act(() => vi.advanceTimersToNextFrame());
    expect(pane.scrollTop).toBe(scrollTop);
    pane.remove();
  });
});

describe('source mode layout', () => {
  it('shows the editor and the preview of the text, and scrolls the preview with the editor', () => {
    const { container } = render(<SourceModeLayout content={'# Title\n'} onChange={vi.fn()} scrollPosRef={{ current: -1 }} />);
    const [editorPane, previewPane] = [...(container.firstElementChild?.children ?? [])] as HTMLElement[];
    expect(editorPane.querySelector('.cm-content')?.textContent).toBe('# Title');
    expect(previewPane.querySelector('.markdown-preview')?.innerHTML).toBe(renderPreview('# Title\n'));
    for (const [pane, scrollHeight] of [[editorPane, 2000], [previewPane, 3000]] as const) {
      Object.defineProperty(pane, 'scrollHeight', { value: scrollHeight });
      Object.defineProperty(pane, 'clientHeight', { value: 1000 });
    }
    editorPane.scrollTop = 500;
    fireEvent.scroll(editorPane);
    expect(previewPane.scrollTop).toBe(1000);
  });
});
