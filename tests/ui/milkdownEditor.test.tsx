import { act, fireEvent } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { getEditorBinding } from '../../ui/editor/document/documentState';
import { MilkdownEditor } from '../../ui/editor/wysiwyg/MilkdownEditor';
import { useAppStore } from '../../ui/store/useAppStore';
import { scrollWrapper, selectIn, showEditor, typeAtStart, wait, withEditorTimers } from './milkdownTesting';

const richDocument = [
  '# Title',
  '',
  'Some *text* with [[Note|a link]].',
  '',
  '- one',
  '- two',
  '',
  '| a | b |',
  '| - | - |',
  '| 1 | 2 |',
  '',
  '```js',
  'const x = 1;',
  '```',
  '',
].join('\n');

withEditorTimers();

describe('MilkdownEditor', () => {
  it('builds its root, the editable element and the wiki links of the loaded text', async () => {
    const { wrapper, editable } = await showEditor('Go to [[Note|Shown title]].');
    expect(wrapper.querySelector('[data-milkdown-root] .milkdown .editor')).toBe(editable);
    const link = editable.querySelector('.wiki-link');
    expect(link?.textContent).toBe('[[Note|Shown title]]');
    expect(link?.getAttribute('data-wiki-target')).toBe('Note');
  });

  it('gives an empty content an empty document', async () => {
    const { editable, binding, onChange } = await showEditor('');
    expect(editable.querySelectorAll('p')).toHaveLength(1);
    expect(editable.textContent).toBe('');
    binding.flushChanges();
    expect(onChange).not.toHaveBeenCalled();
    editable.querySelector('p')!.prepend('x');
    await wait(0);
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['x\n']]);
  });

  it.each([
    ['a rich document', richDocument],
    ['an ordered list that the editor numbers anew', '1. one\n1. two\n3. three\n'],
  ])('reports nothing for loading and selecting %s, not even when flushed', async (_name, content) => {
    const { editable, onChange, binding } = await showEditor(content);
    selectIn(editable, 'li p');
    await wait(100);
    selectIn(editable, 'p');
    await wait(2000);
    binding.flushChanges();
    expect(onChange).not.toHaveBeenCalled();
  });

  it('reports the Markdown once, about half a second after the last edit', async () => {
    const { editable, onChange } = await showEditor('Hello [[Note]]\n');
    await typeAtStart(editable, 'Well, ');
    await wait(400);
    expect(onChange).not.toHaveBeenCalled();
    await wait(200);
    expect(onChange.mock.calls).toStrictEqual([['Well, Hello \\[\\[Note]]\n']]);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('leaves its editable element empty once it is gone, for the web view keeps that element with its undo steps', async () => {
    const { editable, unmount } = await showEditor(richDocument);
    unmount();
    await wait(0);
    expect(editable.childNodes).toHaveLength(0);
  });

  it('reports through the onChange of the latest render', async () => {
    const { editable, onChange, rerender, scrollPosRef } = await showEditor('Hello\n');
    const latest = vi.fn<(markdown: string) => void>();
    rerender(<MilkdownEditor content="ignored" onChange={latest} scrollPosRef={scrollPosRef} />);
    await typeAtStart(editable, 'Oh ');
    await wait(600);
    expect(onChange).not.toHaveBeenCalled();
    expect(latest.mock.calls).toStrictEqual([['Oh Hello\n']]);
  });

  it('flushes a pending edit at once, and only once', async () => {
    const { editable, onChange, binding } = await showEditor('Hello\n');
    binding.flushChanges();
    expect(onChange).not.toHaveBeenCalled();
    await typeAtStart(editable, 'Oh ');
    binding.flushChanges();
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n']]);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('flushes an edit made after the listener serialized the previous one', async () => {
    const { editable, onChange, binding } = await showEditor('Hello\n');
    await typeAtStart(editable, 'a');
    await wait(250);
    await typeAtStart(editable, 'b');
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['baHello\n']]);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  // The Markdown is written a step at a time after a pause; these stop after
  // its first step.
  it('flushes the whole text at once while the Markdown is being written', async () => {
    const { editable, onChange, binding } = await showEditor('Hello\n\n- one\n- two\n\nBye\n');
    await typeAtStart(editable, 'Oh ');
    await wait(199);
    await act(() => vi.advanceTimersToNextTimerAsync());
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n\n- one\n- two\n\nBye\n']]);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('drops a write under way when an edit comes, and reports the latest text once', async () => {
    const { editable, onChange } = await showEditor('Hello\n\n- one\n- two\n\nBye\n');
    await typeAtStart(editable, 'a');
    await wait(199);
    await act(() => vi.advanceTimersToNextTimerAsync());
    await typeAtStart(editable, 'b');
    await wait(2000);
    expect(onChange.mock.calls).toStrictEqual([['baHello\n\n- one\n- two\n\nBye\n']]);
  });

  it('reports a heading edit once', async () => {
    const { editable, onChange, binding } = await showEditor('# Title\n\nText\n');
    await typeAtStart(editable, 'New ', 'h1');
    await wait(600);
    binding.flushChanges();
    await wait(600);
    expect(onChange.mock.calls).toStrictEqual([['# New Title\n\nText\n']]);
  });

  it('gives headings no id, so a heading cannot take the id of an element of the program', async () => {
    const { editable } = await showEditor('# root\n\n## save-status');
    await typeAtStart(editable, 'x', 'h2');
    await wait(600);
    expect([...editable.querySelectorAll('h1, h2')].map((heading) => heading.id)).toStrictEqual(['', '']);
    expect(document.querySelectorAll('#root, #save-status')).toHaveLength(0);
  });

  it('reports a pending edit when it unmounts, and gives up its binding', async () => {
    const { editable, onChange, binding, unmount } = await showEditor('Hello\n');
    await typeAtStart(editable, 'Oh ');
    unmount();
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n']]);
    expect(getEditorBinding()).not.toBe(binding);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it('kept hidden, reports its pending edit and is inert; shown again, binds itself with its history', async () => {
    const { editable, onChange, binding, rerender, scrollPosRef } = await showEditor('Hello\n');
    const showAs = (active: boolean) =>
      rerender(<MilkdownEditor content="Hello\n" onChange={onChange} scrollPosRef={scrollPosRef} active={active} />);
    await typeAtStart(editable, 'Oh ');
    editable.focus();
    showAs(false);
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n']]);
    expect(getEditorBinding()).toBeNull();
    // No key reaches the hidden editor: it lost the focus and left the focus order.
    expect(document.activeElement).not.toBe(editable);
    expect(editable.tabIndex).toBe(-1);
    await wait(2000);
    expect(onChange).toHaveBeenCalledTimes(1);
    // Shown again while a control of the side panel has the focus (the file
    // browser's row that showed it), it leaves it there; a button of the
    // bars gives it up, or the next key would go nowhere.
    for (const [where, keeps] of [['aside', true], ['header', false]] as const) {
      const control = document.body.appendChild(document.createElement(where)).appendChild(document.createElement('button'));
      control.focus();
      showAs(true);
      expect(document.activeElement === control).toBe(keeps);
      showAs(false);
      control.parentElement!.remove();
    }
    // Nor does it keep the page's selection, at which the web view types
    // whatever element has the focus: here a button clicked meanwhile.
    showAs(true);
    const button = document.body.appendChild(document.createElement('button'));
    button.focus();
    getSelection()!.collapse(editable.querySelector('p')!.firstChild, 2);
    showAs(false);
    expect(editable.contains(getSelection()!.anchorNode)).toBe(false);
    button.remove();
    showAs(true);
    expect(getEditorBinding()).toBe(binding);
    expect(document.activeElement).toBe(editable);
    expect(editable.hasAttribute('tabindex')).toBe(false);
    // jsdom cannot scroll a focused selection into view.
    editable.blur();
    binding.undo();
    expect(editable.textContent).toBe('Hello');
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n'], ['Hello\n']]);
  });

  it('undoes and redoes through its binding, and reports the result', async () => {
    const { editable, onChange, binding } = await showEditor('Hello\n');
    await typeAtStart(editable, 'Oh ');
    binding.flushChanges();
    binding.undo();
    expect(editable.textContent).toBe('Hello');
    binding.redo();
    expect(editable.textContent).toBe('Oh Hello');
    binding.undo();
    binding.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([['Oh Hello\n'], ['Hello\n']]);
  });

  it('takes a text set from outside as one step of its history, apart from the typing before, and writes it as given', async () => {
    const { editable, binding, onChange } = await showEditor('# A\n\nText\n');
    await typeAtStart(editable, 'x');
    editable.blur();
    // The serializer would write the list with "*" and the table's heading
    // as it likes.
    const withTable = '## 目录\n\n- [A](#a)\n  - [B](#b)\n\n# A\n\nxText\n';
    act(() => binding.replaceMarkdown!(withTable));
    expect(editable.querySelector('h2')?.textContent).toBe('目录');
    binding.flushChanges();
    expect(onChange.mock.calls.at(-1)).toEqual([withTable]);
    binding.undo();
    expect([editable.querySelector('h2'), editable.querySelector('p')?.textContent]).toEqual([null, 'xText']);
    binding.redo();
    binding.flushChanges();
    expect(onChange.mock.calls.at(-1)).toEqual([withTable]);
    binding.undo();
    binding.undo();
    expect(editable.querySelector('p')?.textContent).toBe('Text');
  });

  it.each([
    ['as the host shows it, front matter aside', true],
    ['bare', false],
  ])('created with earlier texts, %s, takes each later one as a step of its history', async (_name, withFrontMatter) => {
    const block = withFrontMatter ? '---\ntitle: x\n---\n' : '';
    const { editable, binding, onChange } = await showEditor(`${block}Three\n`, {
      withFrontMatter,
      history: [`${block}One\n`, `${block}Two\n`],
    });
    expect(editable.textContent).toBe('Three');
    // The steps end at the host's own text: nothing to report.
    await wait(1000);
    binding.flushChanges();
    expect(onChange).not.toHaveBeenCalled();
    editable.blur();
    const undone = [1, 2, 3].map(() => {
      binding.undo();
      return editable.textContent;
    });
    expect(undone).toEqual(['Two', 'One', 'One']);
    binding.flushChanges();
    expect(onChange.mock.calls.at(-1)).toEqual([`${block}One\n`]);
  });

  it.each([
    ['Mod-z', { key: 'z', keyCode: 90, ctrlKey: true }],
    ['Mod-y', { key: 'y', keyCode: 89, ctrlKey: true }],
    ['Shift-Mod-z', { key: 'Z', keyCode: 90, ctrlKey: true, shiftKey: true }],
  ])('takes %s itself, even with nothing to undo or redo', async (_name, keys) => {
    const { editable } = await showEditor('Hello\n');
    expect(fireEvent.keyDown(editable, keys)).toBe(false);
  });

  it('undoes a typed edit with Mod-z', async () => {
    const { editable } = await showEditor('Hello\n');
    await typeAtStart(editable, 'Oh ');
    fireEvent.keyDown(editable, { key: 'z', keyCode: 90, ctrlKey: true });
    expect(editable.textContent).toBe('Hello');
  });
});

describe('MilkdownEditor scroll restore', () => {
  // A wrapper that can scroll 2,000 px.
  function scrollingWrapper(): HTMLElement {
    const wrapper = scrollWrapper();
    Object.defineProperties(wrapper, {
      scrollHeight: { value: 2600 },
      clientHeight: { value: 600 },
      scrollTop: { value: 0, writable: true },
    });
    return wrapper;
  }

  it('scrolls to the ratio 80 ms after mounting, reading the ratio then', async () => {
    const { wrapper, scrollPosRef } = await showEditor('Hello', { scrollRatio: 0.5, wrapper: scrollingWrapper() });
    await wait(75);
    expect(wrapper.scrollTop).toBe(0);
    scrollPosRef.current = 0.25;
    await wait(10);
    expect(wrapper.scrollTop).toBe(500);
  });

  it('scrolls nothing with no ratio recorded', async () => {
    const { wrapper, scrollPosRef } = await showEditor('Hello', { wrapper: scrollingWrapper() });
    scrollPosRef.current = 0.5;
    await wait(500);
    expect(wrapper.scrollTop).toBe(0);
  });
});

describe('MilkdownEditor typewriter centring', () => {
  async function showCentring(typewriterMode: boolean) {
    useAppStore.setState({ typewriterMode });
    const shown = await showEditor('First\n\nSecond');
    const scrollBy = vi.fn();
    shown.wrapper.scrollBy = scrollBy;
    vi.spyOn(shown.wrapper, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 100, 800, 600));
    const second = shown.editable.querySelectorAll('p')[1];
    vi.spyOn(second, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 900, 800, 20));
    return { ...shown, scrollBy };
  }

  it('brings the caret line to the middle 50 ms after the selection settles', async () => {
    const { editable, scrollBy } = await showCentring(true);
    selectIn(editable, 'p:nth-child(2)');
    await wait(30);
    selectIn(editable, 'p:nth-child(2)');
    await wait(45);
    expect(scrollBy).not.toHaveBeenCalled();
    await wait(10);
    expect(scrollBy.mock.calls).toStrictEqual([[{ top: 900 - 100 - 300 + 10, behavior: 'smooth' }]]);
  });

  it('leaves its wrapper alone while the caret is in another editor, as a kept hidden one is', async () => {
    const { scrollBy } = await showCentring(true);
    const other = scrollWrapper();
    other.innerHTML = '<div contenteditable="true"><p>Elsewhere</p></div>';
    selectIn(other, 'p');
    await wait(500);
    expect(scrollBy).not.toHaveBeenCalled();
  });

  it('never scrolls with typewriter mode off', async () => {
    const { editable, scrollBy } = await showCentring(false);
    selectIn(editable, 'p:nth-child(2)');
    await wait(500);
    expect(scrollBy).not.toHaveBeenCalled();
  });

  it('stops centring when the mode is turned off', async () => {
    const { editable, scrollBy } = await showCentring(true);
    selectIn(editable, 'p:nth-child(2)');
    act(() => useAppStore.setState({ typewriterMode: false }));
    await wait(500);
    selectIn(editable, 'p:nth-child(2)');
    await wait(500);
    expect(scrollBy).not.toHaveBeenCalled();
  });
});
