// @vitest-environment node
import { describe, expect, it } from 'vitest';
import {
  fuzzyScore,
  indexFiles,
  isQuickOpenShortcut,
  movedSelection,
  openableFiles,
  rankFiles,
  resultFolder,
} from '../../ui/workspace/quickOpenRules';
import type { DirectoryEntry } from '../../ui/workspace/workspaceRecords';

const file = (path: string): DirectoryEntry => ({ is_dir: false, is_file: true, name: path.slice(path.lastIndexOf('/') + 1), path });
const indexed = (...paths: string[]) => indexFiles(openableFiles(paths.map(file)));
const ranked = (files: ReturnType<typeof indexed>, query: string) => rankFiles(files, query).map(({ name, score }) => [name, score]);

describe('fuzzyScore', () => {
  it.each<[string, string, number | null]>([
    // Scattered letters: a first letter counts as following, a gap restarts the run.
    ['nt', 'note.md', 15.5],
    ['abd', 'xabxd', 25.8],
    ['nmd', 'note.md', 1 + 10 + 5 + 5 + 10 - 0.1 * 4],
    // Prefix, contained run and exact name, letter case ignored.
    ['not', 'note.md', 496],
    ['te', 'note.md', 198],
    ['note.md', 'Note.md', 1000],
    ['NOTES.MD', 'notes.md', 1000],
    ['notes.md', 'my-notes.md', 197],
    ['note ', 'my note x.md', 197],
    // Long names can fall below zero and still count.
    ['a', 'a' + 'x'.repeat(600), 500 - 600],
    ['x', 'y'.repeat(300) + 'x', 200 - 300],
    // Letters out of order, missing, or a blank the name lacks.
    ['tn', 'note.md', null],
    ['notez', 'note.md', null],
    ['note ', 'note.md', null],
    ['', 'anything.md', 0],
  ])('%j against %j scores %s', (query, name, score) => {
    const answer = fuzzyScore(query, name);
    if (score === null) expect(answer).toBeNull();
    else expect(answer).toBeCloseTo(score, 10);
  });
});

describe('rankFiles', () => {
  const many = indexed(...Array.from({ length: 45 }, (_, n) => `/d/file${String(n).padStart(2, '0')}.md`));

  it('shows the first 30 files in listing order with score 0 for an empty or blank query', () => {
    for (const query of ['', '   ', '\t']) {
      const shown = rankFiles(many, query);
      expect(shown).toHaveLength(30);
      expect(shown.map((result) => result.name)).toEqual(many.slice(0, 30).map((entry) => entry.name));
      expect(shown.every((result) => result.score === 0)).toBe(true);
    }
  });

  it('sorts by score, keeps the listing order among equal scores and keeps 30', () => {
    const files = indexed('/a/my-notes.md', '/a/Notes.MD', '/b/notes.md', '/c/other.txt');
    expect(ranked(files, 'notes.md')).toEqual([
      ['Notes.MD', 1000],
      ['notes.md', 1000],
      ['my-notes.md', 197],
    ]);
    // 45 equal scores: the first 30 as listed, whatever comes later.
    expect(rankFiles(many, 'file').map((result) => result.name)).toEqual(many.slice(0, 30).map((entry) => entry.name));
    // A better file late in the listing still comes first, and a worse one
    // cannot push out the 30 best.
    const mixed = indexed(...many.map((entry) => entry.path), '/z/file.md', '/z/f-i-l-e.md');
    const shown = rankFiles(mixed, 'file');
    expect(shown[0].name).toBe('file.md');
    expect(shown).toHaveLength(30);
    expect(shown.map((result) => result.name)).not.toContain('f-i-l-e.md');
  });

  it('scores the query as typed: a trailing blank must be matched', () => {
    const files = indexed('/n/note.md', '/n/n o t e x.md', '/n/my note x.md');
    const shown = rankFiles(files, 'note ');
    expect(shown.map((result) => result.name)).toEqual(['my note x.md', 'n o t e x.md']);
    expect(shown[0].score).toBe(197);
    // n, o, t, e each after a gap, then the blank right after the e.
    expect(shown[1].score).toBeCloseTo(11 + 5 + 5 + 5 + 15 - 0.1 * 7, 10);
  });
});

describe('openableFiles', () => {
  it('keeps files whose own name does not begin with ".", in listing order', () => {
    const listing: DirectoryEntry[] = [
      { is_dir: true, is_file: false, name: '.git', path: '/r/.git' },
      file('/r/.git/HEAD'),
      file('/r/.gitignore'),
      file('/r/.env'),
      { is_dir: true, is_file: false, name: 'notes', path: '/r/notes' },
      file('/r/notes/a.pdf'),
      { is_dir: false, is_file: false, name: 'link.md', path: '/r/link.md' },
      file('/r/z.md'),
    ];
    expect(openableFiles(listing)).toEqual([
      { path: '/r/.git/HEAD', name: 'HEAD' },
      { path: '/r/notes/a.pdf', name: 'a.pdf' },
      { path: '/r/z.md', name: 'z.md' },
    ]);
  });
});

describe('resultFolder', () => {
  const forty = 'C:\\' + 'f'.repeat(37);
  it.each<[string, string]>([
    ['/home/me/notes/a.md', '/home/me/notes'],
    ['C:\\notes\\sub\\a.md', 'C:\\notes\\sub'],
    ['./mixed\\dir/a.md', './mixed\\dir'],
    ['./odd\\name.md', './odd'],
    ['a.md', ''],
    [forty + '\\a.md', forty],
    [forty + 'g\\a.md', '...' + (forty + 'g').slice(-37)],
    ['/' + 'x'.repeat(50) + '/deep/end/a.md', '...' + ('/' + 'x'.repeat(50) + '/deep/end').slice(-37)],
  ])('%s shows %s', (path, folder) => {
    expect(resultFolder(path)).toBe(folder);
    expect(resultFolder(path).length).toBeLessThanOrEqual(40);
  });
});

describe('isQuickOpenShortcut', () => {
  it.each<[string, Partial<KeyboardEvent>, string, boolean]>([
    ['Ctrl+P', { key: 'p', ctrlKey: true }, 'Linux x86_64', true],
    ['Ctrl+E', { key: 'e', ctrlKey: true }, 'Win32', true],
    ['Ctrl+Shift+P', { key: 'p', ctrlKey: true, shiftKey: true }, 'Linux x86_64', false],
    ['Ctrl+Shift+E', { key: 'E', ctrlKey: true, shiftKey: true }, 'Linux x86_64', false],
    ['Ctrl+P with Caps Lock', { key: 'P', ctrlKey: true }, 'Linux x86_64', false],
    ['P alone', { key: 'p' }, 'Linux x86_64', false],
    ['Meta+P off a Mac', { key: 'p', metaKey: true }, 'Linux x86_64', false],
    ['Meta+P on a Mac', { key: 'p', metaKey: true }, 'MacIntel', true],
    ['Ctrl+P on a Mac', { key: 'p', ctrlKey: true }, 'MacIntel', false],
  ])('%s on %s: %s', (_name, keys, platform, expected) => {
    const full = { key: '', ctrlKey: false, metaKey: false, shiftKey: false, ...keys };
    expect(isQuickOpenShortcut(full, platform)).toBe(expected);
  });
});

describe('movedSelection', () => {
  it.each<[number, 'ArrowDown' | 'ArrowUp', number, number]>([
    [0, 'ArrowUp', 5, 0],
    [4, 'ArrowDown', 5, 4],
    [2, 'ArrowDown', 5, 3],
    [2, 'ArrowUp', 5, 1],
  ])('from %i, %s with %i results: %i', (from, key, count, to) => {
    expect(movedSelection(from, key, count)).toBe(to);
  });
});
