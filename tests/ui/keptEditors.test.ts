// @vitest-environment node
import { beforeEach, describe, expect, it } from 'vitest';
import {
  dropClosedEditors,
  keptEditorChanged,
  keptEditorFor,
  keptEditorLimit,
  keptEditors,
  keptEditorSlots,
  keptTextBudget,
} from '../../ui/editor/document/keptEditors';

const keptPaths = () => [...keptEditors.keys()].sort();

beforeEach(() => keptEditors.clear());

describe('keptEditorFor', () => {
  it('answers the kept editor while it holds the text, and a new one once the text differs', () => {
    const first = keptEditorFor('/a.md', 'one');
    expect(keptEditorFor('/a.md', 'one')).toBe(first);
    keptEditorChanged(first.key, 'one typed');
    expect(keptEditorFor('/a.md', 'one typed')).toBe(first);
    // A text the editor never reported (a source-mode edit, a reload).
    const rebuilt = keptEditorFor('/a.md', 'changed elsewhere');
    expect(rebuilt.key).not.toBe(first.key);
    expect(rebuilt.content).toBe('changed elsewhere');
    expect(keptEditors.get('/a.md')).toBe(rebuilt);
  });

  it('keeps the most recently shown editors up to the limit, the shown one always', () => {
    const paths = ['/a.md', '/b.md', '/c.md', '/d.md'];
    expect(keptEditorLimit).toBe(3);
    for (const path of paths.slice(0, 3)) keptEditorFor(path, path);
    // Shown again, a stays; b is now the least recently shown.
    keptEditorFor('/a.md', '/a.md');
    keptEditorFor('/d.md', '/d.md');
    expect(keptPaths()).toEqual(['/a.md', '/c.md', '/d.md']);
  });

  it('keeps hidden editors only within the text budget, and a large shown one alone', () => {
    keptEditorFor('/small.md', 'tiny');
    keptEditorFor('/large.md', 'x'.repeat(keptTextBudget - 30));
    expect(keptPaths()).toEqual(['/large.md', '/small.md']);
    // Beside the shown one, the more recently shown large one still fits,
    // and then the small one no longer does.
    keptEditorFor('/other.md', 'z'.repeat(28));
    expect(keptPaths()).toEqual(['/large.md', '/other.md']);
    keptEditorFor('/huge.md', 'y'.repeat(keptTextBudget + 1));
    expect(keptPaths()).toEqual(['/huge.md']);
  });
});

describe('reports and closing', () => {
  it('records a report only for the editor of that key', () => {
    const old = keptEditorFor('/a.md', 'old');
    const current = keptEditorFor('/a.md', 'new');
    // The replaced editor reports as it goes: nothing of it is kept.
    keptEditorChanged(old.key, 'stale');
    expect(keptEditors.get('/a.md')).toBe(current);
    expect(current.text).toBe('new');
  });

  it('drops the editors of documents no longer open at once', () => {
    keptEditorFor('/a.md', 'a');
    keptEditorFor('/b.md', 'b');
    keptEditorFor('Untitled-1', '');
    dropClosedEditors(['/b.md', 'Untitled-1', null]);
    expect(keptPaths()).toEqual(['/b.md', 'Untitled-1']);
  });

  it('keeps each editor in its place while it lives, and gives a freed place to the next editor', () => {
    const a = keptEditorFor('/a.md', 'a');
    const b = keptEditorFor('/b.md', 'b');
    const c = keptEditorFor('/c.md', 'c');
    expect(keptEditorSlots()).toEqual([a, b, c]);
    // Shown again, an editor stays where it is.
    keptEditorFor('/a.md', 'a');
    expect(keptEditorSlots()).toEqual([a, b, c]);
    // A closed document leaves its place empty; the others do not move.
    dropClosedEditors(['/a.md', '/c.md']);
    expect(keptEditorSlots()).toEqual([a, null, c]);
    const d = keptEditorFor('/d.md', 'd');
    expect(keptEditorSlots()).toEqual([a, d, c]);
    // A fourth document takes the place of the least recently shown editor,
    // and an editor built anew for a changed text takes its old one's place.
    const e = keptEditorFor('/e.md', 'e');
    expect(keptEditorSlots()).toEqual([a, d, e]);
    const d2 = keptEditorFor('/d.md', 'd changed');
    expect(keptEditorSlots()).toEqual([a, d2, e]);
  });
});
