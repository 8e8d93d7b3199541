// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { imageAddresses, imageExtension, imageFileName, imageLink, imageSavePath, isImageFile, originalName } from '../../ui/editor/images/imageFiles';

describe('image names', () => {
  it.each([
    ['image/png', 'image.png', 'png'],
    ['image/jpeg', 'Photo.JPG', 'jpg'],
    ['image/x-icon', 'fav', 'png'],
    ['image/webp', 'x.tar.GIF', 'gif'],
    ['image/jpeg', 'shot.heic', 'jpg'],
    ['image/svg+xml', undefined, 'svg'],
    ['image/bmp', 'no-dot', 'bmp'],
    ['text/plain', 'ico', 'ico'],
    ['', 'photo.png?w=200', 'png'],
  ])('extension of type %s and name %s is %s', (type, name, extension) => {
    expect(imageExtension(type, name)).toBe(extension);
  });

  it.each([
    [new Date(2025, 0, 2, 3, 4, 5), 'png', 'image-20250102030405.png'],
    [new Date(2026, 11, 31, 23, 59, 59), 'jpg', 'image-20261231235959.jpg'],
    [new Date(999, 9, 10, 0, 0, 0), 'gif', 'image-09991010000000.gif'],
  ])('file name at %s', (now, extension, name) => {
    expect(imageFileName(extension, now)).toBe(name);
  });

  it.each([
    ['Photo.JPG', 'Photo'],
    ['.png', 'image'],
    ['a.b.png', 'a.b'],
    ['plain', 'plain'],
    ['', 'image'],
    ['ends.', 'ends'],
  ])('alternative text of %s is %s', (name, alt) => {
    expect(originalName(name)).toBe(alt);
  });

  it.each([
    ['C:\\Notes', 'C:\\Notes\\.assets\\image-1.png'],
    ['/home/u/notes', '/home/u/notes/.assets/image-1.png'],
    ['.', './.assets/image-1.png'],
    ['', '.assets/image-1.png'],
  ])('save path in %s', (currentDir, path) => {
    expect(imageSavePath(currentDir, 'image-1.png')).toBe(path);
  });

  it.each([
    ['notes.txt', 'text/plain', false],
    ['a.gif', '', true],
    ['A.WEBP', '', true],
    ['shot', 'image/heic', true],
    ['png', '', false],
  ])('%s of type "%s" is an image: %s', (name, type, image) => {
    expect(isImageFile(new File(['x'], name, { type }))).toBe(image);
  });
});

describe('imageLink', () => {
  it.each([
    ['/n/.assets/i.png', '/n/a.md', 'relative', '.assets/i.png'],
    ['/n/.assets/i.png', '/n/sub/deeper/a.md', 'relative', '../../.assets/i.png'],
    ['/n/.assets/i-2.png', '/elsewhere/a.md', 'relative', '../n/.assets/i-2.png'],
    ['./.assets/i.png', '/n/a.md', 'relative', '.assets/i.png'],
    ['./.assets/i.png', './sub/a.md', 'relative', '../.assets/i.png'],
    ['/n/.assets/i.png', null, 'relative', '.assets/i.png'],
    ['C:\\Notes\\.assets\\i.png', 'C:\\Notes\\a.md', 'relative', '.assets/i.png'],
    ['C:\\Notes\\.assets\\i.png', 'C:\\Notes\\a.md', 'absolute', 'C:\\Notes\\.assets\\i.png'],
    ['/n/.assets/i.png', '/n/sub/a.md', 'absolute', '/n/.assets/i.png'],
  ] as const)('%s from %s (%s) is %s', (saved, document, mode, link) => {
    expect(imageLink(saved, document, mode)).toBe(link);
  });
});

describe('imageAddresses', () => {
  it.each([
    ['# comment\nhttps://example.org/pic.webp', ['https://example.org/pic.webp']],
    ['https://a.test/x.PNG?w=200\r\nhttps://a.test/page.html\r\n  https://a.test/b.jpeg  ', ['https://a.test/x.PNG?w=200', 'https://a.test/b.jpeg']],
    ['https://a.test/page.html', []],
    ['https://a.test/pic.png#top', []],
    ['', []],
  ])('%j gives %j', (list, expected) => {
    expect(imageAddresses(list)).toEqual(expected);
  });
});
