// A long text opens in the WYSIWYG editor with its first screen; the rest
// comes once read, during which nothing is reported and a flush finds
// nothing to report; afterwards the editor is the one a one-pass load makes.
// What the user asks of the editor meanwhile is made once the rest is in,
// in order, where the caret was: typed keys, key bindings, Markdown put in
// from outside; a save meanwhile finishes the load at once.
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { benchmarkDocument, lastLine } from '../../bench/largeDocument.mjs';
import { getEditorBinding } from '../../ui/editor/document/documentState';
import { MilkdownEditor } from '../../ui/editor/wysiwyg/MilkdownEditor';
import { piecedFrom } from '../../ui/editor/wysiwyg/pieces/piecedReading';
import { scrollWrapper, wait, withEditorTimers } from './milkdownTesting';

withEditorTimers();

// The benchmark document's first lines past the length read in pieces, and
// its last line; `start` goes in front.
function longText(start = ''): string {
  const lines = benchmarkDocument().split('\n');
  let text = start;
  for (const line of lines) {
    text += `${line}\n`;
    if (text.length > piecedFrom * 1.2 && line === '') break;
  }
  return `${text}${lastLine}\n`;
}

const loadingShown = () => screen.queryByTestId('editor-loading-rest') !== null;
const nextTimer = () => act(() => vi.advanceTimersToNextTimerAsync());

// The editor opened on `text`, its first screen shown and the rest not yet in.
async function openWhileLoading(text: string) {
  const onChange = vi.fn<(markdown: string) => void>();
  const wrapper = scrollWrapper();
  render(<MilkdownEditor content={text} onChange={onChange} scrollPosRef={{ current: -1 }} />, { container: wrapper });
  for (let step = 0; step < 50 && !getEditorBinding(); step += 1) await nextTimer();
  expect(loadingShown()).toBe(true);
  const editable = wrapper.querySelector<HTMLElement>('.milkdown .editor[role="textbox"]')!;
  return { onChange, editable, blocks: () => [...editable.children].map((block) => block.textContent) };
}

async function restLoaded() {
  for (let step = 0; step < 500 && loadingShown(); step += 1) await nextTimer();
  expect(loadingShown()).toBe(false);
}

// The caret put at `offset` of the text of the block `index` (the end when
// omitted), as a click puts it.
function caretIn(editable: HTMLElement, index: number, offset?: number) {
  const walker = document.createTreeWalker(editable.children[index], NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node as Text);
  const text = offset === undefined ? texts[texts.length - 1] : texts[0];
  editable.focus();
  document.getSelection()?.collapse(text, offset ?? text.length);
  document.dispatchEvent(new Event('selectionchange'));
}

function press(editable: HTMLElement, ...keys: (string | KeyboardEventInit)[]) {
  for (const key of keys) {
    const init = typeof key === 'string' ? { key } : key;
    editable.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init }));
  }
}

const typed = (text: string) => [...text];

describe('a long text in the WYSIWYG editor', () => {
  it('shows its start at once, loads the rest without a report, then reports an edit as the loaded text plus the edit', async () => {
    const text = longText();
    const onChange = vi.fn<(markdown: string) => void>();
    const wrapper = scrollWrapper();
    render(<MilkdownEditor content={text} onChange={onChange} scrollPosRef={{ current: -1 }} />, { container: wrapper });
    const editable = () => wrapper.querySelector<HTMLElement>('.milkdown .editor[role="textbox"]');
    for (let step = 0; step < 50 && !getEditorBinding(); step += 1) await nextTimer();
    expect(loadingShown()).toBe(true);
    expect(editable()?.firstElementChild?.textContent).toBe('Section 0');
    expect(editable()?.lastElementChild?.textContent).not.toBe(lastLine);
    // A flush while loading reports nothing: the loaded text stands.
    getEditorBinding()?.flushChanges();
    for (let step = 0; step < 500 && loadingShown(); step += 1) await nextTimer();
    expect(loadingShown()).toBe(false);
    expect(editable()?.lastElementChild?.textContent).toBe(lastLine);
    await wait(600);
    expect(onChange).not.toHaveBeenCalled();

    const last = editable()?.lastElementChild?.firstChild as Text;
    last.data = `${last.data} Edited.`;
    await wait(600);
    getEditorBinding()?.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([[text.replace(`${lastLine}\n`, `${lastLine} Edited.\n`)]]);
  }, 300_000);
});

describe('what is asked of the editor while the rest of a long text loads', () => {
  it('is made once the rest is in, in order, where the caret was: keys, a moved caret, Markdown from outside', async () => {
    const text = longText();
    const { onChange, editable, blocks } = await openWhileLoading(text);
    const [heading, paragraph] = blocks();
    caretIn(editable, 0);
    press(editable, ...typed(' kept'), 'Enter', ...typed('ab'), 'Backspace', ...typed('c '));
    getEditorBinding()?.insertMarkdown?.('**bold**');
    press(editable, '!');
    caretIn(editable, 1, 0);
    press(editable, ...typed('At '));
    // Nothing shows before the rest is in.
    expect(blocks().slice(0, 2)).toStrictEqual([heading, paragraph]);
    await restLoaded();
    // Typed right after bold text, "!" is bold too, as typing makes it.
    expect(blocks().slice(0, 3)).toStrictEqual([`${heading} kept`, 'ac bold!', `At ${paragraph}`]);
    expect(editable.children[1].querySelector('strong')?.textContent).toBe('bold!');
    expect(editable.lastElementChild?.textContent).toBe(lastLine);
    getEditorBinding()?.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([[text.replace('## Section 0\n\nParagraph', '## Section 0 kept\n\nac **bold!**\n\nAt Paragraph')]]);
  }, 300_000);

  it("keeps a key binding's edit, and leaves alone keys that change nothing", async () => {
    const { editable, blocks } = await openWhileLoading(longText());
    const paragraph = blocks()[1];
    const first = editable.children[1].firstChild as Text;
    editable.focus();
    document.getSelection()?.setBaseAndExtent(first, 0, first, 9);
    document.dispatchEvent(new Event('selectionchange'));
    press(editable, { key: 'b', code: 'KeyB', ctrlKey: true }, { key: 'ArrowLeft', code: 'ArrowLeft' }, { key: 'Tab', code: 'Tab' });
    expect(editable.children[1].querySelector('strong')?.textContent).toBe('bold');
    await restLoaded();
    expect(blocks()[1]).toBe(paragraph);
    expect(editable.children[1].querySelector('strong')?.textContent).toBe('Paragraph');
  }, 300_000);

  it('keeps what keys pressed while the focus is elsewhere type at its caret', async () => {
    const text = longText();
    const { onChange, editable, blocks } = await openWhileLoading(text);
    const [heading] = blocks();
    caretIn(editable, 0);
    const button = document.body.appendChild(document.createElement('button'));
    button.focus();
    // [input type, data]: the web view's edits for "x", "y", Backspace, "zw",
    // Enter and "v", and one no key makes.
    const inputs: [string, string | null][] = [
      ['insertText', 'x'],
      ['insertText', 'y'],
      ['deleteContentBackward', null],
      ['insertText', 'zw'],
      ['insertParagraph', null],
      ['insertText', 'v'],
      ['formatBold', null],
    ];
    for (const [inputType, data] of inputs) {
      editable.dispatchEvent(new InputEvent('beforeinput', { inputType, data, bubbles: true, cancelable: true }));
    }
    expect(blocks()[0]).toBe(heading);
    await restLoaded();
    expect(blocks().slice(0, 2)).toStrictEqual([`${heading}xzw`, 'v']);
    getEditorBinding()?.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([[text.replace('## Section 0\n', '## Section 0xzw\n\nv\n')]]);
    button.remove();
  }, 300_000);

  it('is made at once when its text is wanted meanwhile (a save), and never twice', async () => {
    const text = longText();
    const { onChange, editable, blocks } = await openWhileLoading(text);
    caretIn(editable, 0);
    press(editable, 'z');
    act(() => getEditorBinding()?.flushChanges());
    const saved = text.replace('## Section 0\n', '## Section 0z\n');
    expect(onChange.mock.calls).toStrictEqual([[saved]]);
    expect(loadingShown()).toBe(false);
    await wait(5_000);
    expect(blocks()[0]).toBe('Section 0z');
    expect(editable.lastElementChild?.textContent).toBe(lastLine);
    getEditorBinding()?.flushChanges();
    expect(onChange.mock.calls).toStrictEqual([[saved]]);
  }, 300_000);

  it("stays in its block when the first screen is read anew with the text's own definitions", async () => {
    // The definition in a quote at the end is missed at first; read again,
    // "[quoted]" is a link and the first paragraph two characters shorter.
    const text = `${longText('Uses [quoted] and [plain].\n\n')}\n> [quoted]: https://q.example\n`;
    const { editable, blocks } = await openWhileLoading(text);
    const before = blocks();
    expect(before[0]).toBe('Uses [quoted] and [plain].');
    caretIn(editable, 0);
    press(editable, ...typed(' Typed.'));
    caretIn(editable, 2, 0);
    press(editable, ...typed('Also '));
    await restLoaded();
    expect(blocks()[0]).toBe('Uses quoted and [plain]. Typed.');
    expect(blocks()[2]).toBe(`Also ${before[2]}`);
  }, 300_000);
});
