// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isHistoryShortcut, saveTitleKey, undoFlags, type HistoryDepths } from '../../ui/kit/toolbarRules';

function historyOf(undo: number, redo: number): HistoryDepths {
  return { undo, redo };
}

describe('saveTitleKey', () => {
  it.each<[string | null, Record<string, string>, string]>([
    [null, {}, 'saveFile'],
    [null, { 未保存文档1: '' }, 'saveFile'],
    ['未保存文档1', { 未保存文档1: '' }, 'saveAs'],
    ['未保存文档2', { 未保存文档1: '', 未保存文档2: '# draft' }, 'saveAs'],
    ['C:\\Notes\\plan.md', { 未保存文档1: '' }, 'saveFile'],
    ['/notes/plan.md', {}, 'saveFile'],
    ['toString', {}, 'saveFile'],
  ])('active %s with untitled %j: %s', (activeFile, unsavedFiles, key) => {
    expect(saveTitleKey(activeFile, unsavedFiles)).toBe(key);
  });
});

describe('undoFlags', () => {
  it.each<[string, string | null, HistoryDepths | null, boolean, boolean, boolean]>([
    ['no document, source history', null, historyOf(2, 2), true, false, false],
    ['no document, WYSIWYG in the page', null, null, true, false, false],
    ['fresh source history', 'a.md', historyOf(0, 0), false, false, false],
    ['source history with undo steps', 'a.md', historyOf(3, 0), false, true, false],
    ['source history with redo steps', 'a.md', historyOf(0, 1), false, false, true],
    ['source history both ways', 'a.md', historyOf(1, 1), false, true, true],
    ['source history wins over WYSIWYG', 'a.md', historyOf(0, 0), true, false, false],
    ['WYSIWYG editor shown', 'a.md', null, true, true, true],
    ['a reader or a placeholder', 'a.pdf', null, false, false, false],
  ])('%s', (_case, activeFile, view, wysiwygShown, canUndo, canRedo) => {
    expect(undoFlags(activeFile, view, wysiwygShown)).toEqual({ canUndo, canRedo });
  });
});

describe('isHistoryShortcut', () => {
  it.each([
    [{ ctrlKey: true, metaKey: false, key: 'z' }, true],
    [{ ctrlKey: true, metaKey: false, key: 'y' }, true],
    [{ ctrlKey: false, metaKey: true, key: 'z' }, true],
    [{ ctrlKey: true, metaKey: true, key: 'y' }, true],
    [{ ctrlKey: true, metaKey: false, key: 'Z' }, false],
    [{ ctrlKey: true, metaKey: false, key: 'Y' }, false],
    [{ ctrlKey: false, metaKey: false, key: 'z' }, false],
    [{ ctrlKey: true, metaKey: false, key: 'x' }, false],
    [{ ctrlKey: true, metaKey: false, key: 'Control' }, false],
  ])('%j: %s', (keys, expected) => {
    expect(isHistoryShortcut(keys)).toBe(expected);
  });
});
