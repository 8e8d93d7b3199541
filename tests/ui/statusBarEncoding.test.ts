import { afterEach, describe, expect, it, vi } from 'vitest';
import { encodingChoices, sendEncodingChange, shownEncoding } from '../../ui/shell/encoding';

describe('encodingChoices', () => {
  it('lists the menu entries in order', () => {
    expect(encodingChoices).toEqual(['UTF-8', 'GBK', 'GB2312', 'Shift_JIS', 'ISO-8859-1', 'Windows-1252', 'Big5']);
  });
});

describe('shownEncoding', () => {
  const remembered = { 'C:\\Notes\\a.md': 'GBK', '/home/u/b.md': 'windows-1252', 'c.pdf': 'Big5' };

  it.each([
    [null, 'UTF-8'],
    ['C:\\Notes\\a.md', 'GBK'],
    ['/home/u/b.md', 'windows-1252'],
    ['c.pdf', 'Big5'],
    ['C:\\Notes\\A.md', 'UTF-8'],
    ['unknown.md', 'UTF-8'],
    ['', 'UTF-8'],
    ['constructor', 'UTF-8'],
    ['toString', 'UTF-8'],
  ])('for the active path %j shows %s', (activeFile, expected) => {
    expect(shownEncoding(remembered, activeFile)).toBe(expected);
  });
});

describe('sendEncodingChange', () => {
  const heard = vi.fn();
  afterEach(() => window.removeEventListener('encoding:change', heard));

  it('sends "encoding:change" on the window with the path and encoding as detail', () => {
    window.addEventListener('encoding:change', heard);
    sendEncodingChange({ path: 'C:\\Notes\\a.md', encoding: 'GBK' });
    expect(heard).toHaveBeenCalledTimes(1);
    const event = heard.mock.calls[0][0] as CustomEvent;
    expect(event).toBeInstanceOf(CustomEvent);
    expect(event.detail).toEqual({ path: 'C:\\Notes\\a.md', encoding: 'GBK' });
  });
});
