// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { isAtOrUnder, movedPath } from '../../ui/lib/pathTree';

describe('isAtOrUnder', () => {
  it.each([
    ['/n/dir', '/n/dir', true],
    ['/n/dir/a.md', '/n/dir', true],
    ['/n/dir/sub/a.md', '/n/dir', true],
    ['/n/dirt.md', '/n/dir', false],
    ['/n', '/n/dir', false],
    ['/n/dir/a.md', '/n/dir/', true],
    // On Linux a "\" belongs to the name.
    ['/n/a\\b\\c.md', '/n/a\\b', false],
    ['/n/a\\b/c.md', '/n/a\\b', true],
    ['/n/a', '/n/a\\b', false],
    // A Windows path, known by its drive, splits at "\".
    ['C:\\n\\dir\\a.md', 'C:\\n\\dir', true],
    ['C:\\n\\dirt.md', 'C:\\n\\dir', false],
    ['dir/a.md', 'dir', true],
    ['未保存文档1.md', '未保存文档1', false],
  ])('%s at or under %s: %s', (path, root, expected) => {
    expect(isAtOrUnder(path, root)).toBe(expected);
  });
});

describe('movedPath', () => {
  it.each([
    ['/n/dir', '/n/box'],
    ['/n/dir/sub/a.md', '/n/box/sub/a.md'],
    ['/n/dirt.md', '/n/dirt.md'],
    ['/m/dir/a.md', '/m/dir/a.md'],
  ])('%s becomes %s when /n/dir becomes /n/box', (path, expected) => {
    expect(movedPath(path, '/n/dir', '/n/box')).toBe(expected);
  });
});
