// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { contentDigest } from '../../ui/lib/contentDigest';

describe('the digest of a written text', () => {
  // The core answers these digests for the same bytes (its content digest
  // test holds the same table): the page's record of what it wrote and the
  // core's of what it read must agree.
  it.each([
    ['', '0-00000000ebb6c228'],
    ['a', '1-3c2569b27fa09ea6'],
    ['abcd', '4-43ed676af0478627'],
    ['abcdefg', '7-883c9b06bf71efb0'],
    ['Hello, world!', '13-c0363e4324884cba'],
    ['# 标题\n', '9-101ea6482ea1c9d7'],
  ])('of %j is the core’s', (text, digest) => {
    expect(contentDigest(text)).toBe(digest);
  });

  it('changes with any character', () => {
    const text = 'Some text of eleven words, no more than that.\n';
    const digests = new Set([contentDigest(text)]);
    for (let at = 0; at < text.length; at += 1) {
      digests.add(contentDigest(text.slice(0, at) + String.fromCharCode(text.charCodeAt(at) ^ 0x20) + text.slice(at + 1)));
    }
    expect(digests.size).toBe(text.length + 1);
  });
});
