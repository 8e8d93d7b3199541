// A long text opens in the WYSIWYG editor with its first screen; the rest
// comes in pieces, during which nothing is reported and a flush finds
// nothing to report; afterwards the editor is the one a one-pass load makes.
import { act, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { benchmarkDocument, lastLine } from '../../bench/largeDocument.mjs';
import { getEditorBinding } from '../../ui/editor/document/documentState';
import { MilkdownEditor } from '../../ui/editor/wysiwyg/MilkdownEditor';
import { piecedFrom } from '../../ui/editor/wysiwyg/pieces/piecedReading';
import { scrollWrapper, wait, withEditorTimers } from './milkdownTesting';

withEditorTimers();

// The benchmark document's first lines past the length read in pieces, and
// its last line.
function longText(): string {
  const lines = benchmarkDocument().split('\n');
  let text = '';
  for (const line of lines) {
    text += `${line}\n`;
    if (text.length > piecedFrom * 1.2 && line === '') break;
  }
  return `${text}${lastLine}\n`;
}

const loadingShown = () => screen.queryByTestId('editor-loading-rest') !== null;
const nextTimer = () => act(() => vi.advanceTimersToNextTimerAsync());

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
