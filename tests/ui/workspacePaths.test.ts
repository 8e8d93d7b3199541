// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { childPath, entryFolder, isPlainName, parentFolder, pathSeparator, shortenPath } from '../../ui/workspace/paths';

describe('parentFolder', () => {
  // [path, parent; null means nothing above it but This PC]
  it.each([
    ['/home/me/notes', '/home/me'],
    ['/home/me/notes/', '/home/me'],
    ['/home', '/'],
    ['/', null],
    ['//home//me', '/home'],
    ['C:\\Users\\me\\Notes', 'C:\\Users\\me'],
    ['C:\\Users\\me\\Notes\\', 'C:\\Users\\me'],
    ['C:\\Users', 'C:\\'],
    ['C:\\', null],
    ['C:', null],
    ['C:/docs/sub', 'C:/docs'],
    ['C:/docs', 'C:/'],
    ['\\\\server\\share\\dir', '\\\\server\\share'],
    ['\\\\server\\share', null],
    ['\\Users\\me', '\\Users'],
    ['\\Users', '\\'],
    ['.', null],
    ['notes', null],
    ['notes/sub', 'notes'],
    ['./notes', '.'],
    ['..\\up\\there', '..\\up'],
    ['', null],
    // On Linux a backslash belongs to the name it stands in.
    ['/home/me/odd\\', '/home/me'],
    ['/home/a\\b/c', '/home/a\\b'],
  ])('%j goes up to %j', (path, parent) => {
    expect(parentFolder(path)).toBe(parent);
  });
});

describe('entryFolder', () => {
  it.each([
    ['/home/me/a.md', '/home/me'],
    ['/a.md', '/'],
    ['C:\\notes\\a.md', 'C:\\notes'],
    ['C:\\a.md', 'C:\\'],
    ['C:/docs\\a.md', 'C:/docs'],
    ['.\\a.md', '.'],
    ['a.md', ''],
    ['/home/me/back\\slash.md', '/home/me'],
    ['./back\\slash.md', '.'],
    ['back\\slash.md', ''],
  ])('%j lies in %j', (path, folder) => {
    expect(entryFolder(path)).toBe(folder);
  });
});

describe('childPath', () => {
  it.each([
    ['/home/me', 'b.md', '/', '/home/me/b.md'],
    ['/', 'b.md', '/', '/b.md'],
    ['C:\\notes', 'b.md', '\\', 'C:\\notes\\b.md'],
    ['C:\\', 'b.md', '\\', 'C:\\b.md'],
    ['C:/docs', 'b.md', '\\', 'C:/docs\\b.md'],
    ['', 'b.md', '/', 'b.md'],
    ['/home/odd\\', 'b.md', '/', '/home/odd\\/b.md'],
  ] as const)('%j with %j (%j) gives %j', (folder, name, separator, path) => {
    expect(childPath(folder, name, separator)).toBe(path);
  });
});

describe('isPlainName', () => {
  it.each([
    ['notes.md', true],
    ['.hidden.md', true],
    ['a..b.md', true],
    ['..', false],
    ['.', false],
    ['../evil.md', false],
    ['sub/evil.md', false],
    ['sub\\evil.md', false],
    ['/etc', false],
  ])('%j: %s', (name, plain) => {
    expect(isPlainName(name)).toBe(plain);
  });
});

describe('pathSeparator and shortenPath', () => {
  it.each([
    ['C:\\Users\\me', '\\'],
    ['C:/docs\\a.md', '\\'],
    ['/home/me', '/'],
    ['.', '/'],
    ['\\\\server\\share', '\\'],
    ['\\Users', '\\'],
    ['..\\up', '\\'],
    ['C:/docs', '/'],
    ['/home/me/back\\slash.md', '/'],
    ['./back\\slash.md', '/'],
    ['notes\\sub', '/'],
    ['~\\notes', '/'],
  ])('%j splits at %j', (path, separator) => {
    expect(pathSeparator(path)).toBe(separator);
  });

  it.each([
    ['C:\\Users\\me\\Notes\\2024', 'C:\\...\\Notes\\2024'],
    ['C:\\Users\\me', 'C:\\Users\\me'],
    ['/home/me/notes/2024/may', 'home/.../2024/may'],
    ['/home/me/notes', '/home/me/notes'],
    ['.', '.'],
    ['/home/me/a\\b/c\\d', 'home/.../a\\b/c\\d'],
  ])('shows %j as %j', (path, shown) => {
    expect(shortenPath(path)).toBe(shown);
  });
});
