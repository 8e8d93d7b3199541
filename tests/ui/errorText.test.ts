// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { errorText } from '../../ui/lib/errorText';

describe('errorText', () => {
  it.each<[string, unknown, string]>([
    ['a text', 'IO error: disk full', 'IO error: disk full'],
    ['an empty text', '', ''],
    ['an Error', new Error('boom'), 'boom'],
    ['a subclass of Error', new TypeError('not a function'), 'not a function'],
    ['a record with a text message', { message: 'from a record' }, 'from a record'],
    ['a record whose message is no text', { message: 42 }, 'fallback'],
    ['a record without a message', { error: 'elsewhere' }, 'fallback'],
    ['null', null, 'fallback'],
    ['undefined', undefined, 'fallback'],
    ['a number', 404, 'fallback'],
  ])('gives the right text for %s', (_name, reason, text) => {
    expect(errorText(reason, 'fallback')).toBe(text);
  });
});
