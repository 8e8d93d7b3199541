import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { focusShownEditor, openForTyping, setDocumentPath } from '../../ui/editor/document/documentState';
import { useModalLayer } from '../../ui/kit/modalLayer';
import { useAppStore } from '../../ui/store/useAppStore';

const path = '/notes/a.md';

// The page's parts an editor may be shown beside: the side panel, a bar, a
// field, the editor of a document no longer shown.
function placeFocus(where: string): void {
  document.body.innerHTML = `
    <aside><button id="row">a.md</button></aside>
    <header><button id="bar">new</button><input id="field" /></header>
    <div aria-hidden="true"><div id="hidden" contenteditable="true" tabindex="0"></div></div>`;
  document.getElementById(where)?.focus();
}

function Dialog() {
  const panel = useRef<HTMLDivElement>(null);
  useModalLayer(true, panel);
  return <div ref={panel} tabIndex={-1} />;
}

beforeEach(() => {
  useAppStore.setState(useAppStore.getInitialState(), true);
  setDocumentPath(null);
});
afterEach(cleanup);

describe('an editor shown', () => {
  it.each<[string, string, boolean]>([
    ['nothing', 'none', true],
    ['a button of the bars', 'bar', true],
    ['the editor of a document no longer shown', 'hidden', true],
    ['a field', 'field', false],
    ['a row of the side panel', 'row', false],
  ])('takes the focus from %s: %s', (_name, where, takes) => {
    placeFocus(where);
    const focus = vi.fn();
    focusShownEditor(focus);
    expect(focus).toHaveBeenCalledTimes(takes ? 1 : 0);
  });

  it('takes it from anywhere when a command opened its document for typing, once', () => {
    placeFocus('row');
    openForTyping(path);
    setDocumentPath(path);
    const focus = vi.fn();
    focusShownEditor(focus);
    focusShownEditor(focus);
    expect(focus).toHaveBeenCalledTimes(1);
  });

  it('leaves the focus to an open dialog, even for a document opened for typing', () => {
    placeFocus('none');
    openForTyping(path);
    setDocumentPath(path);
    render(<Dialog />);
    const focus = vi.fn();
    focusShownEditor(focus);
    expect(focus).not.toHaveBeenCalled();
  });
});
