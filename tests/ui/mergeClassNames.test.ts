// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { ClassValue } from 'clsx';
import { mergeClassNames } from '../../ui/lib/mergeClassNames';

describe('mergeClassNames', () => {
  it.each<[string, ClassValue[], string]>([
    ['the later padding wins', ['px-2', 'px-4'], 'px-4'],
    ['the later padding wins the other way round', ['px-4', 'px-2'], 'px-2'],
    ['a later shorthand replaces a side', ['px-2 py-1', 'p-4'], 'p-4'],
    ['a later side refines an earlier shorthand', ['p-4', 'px-2'], 'p-4 px-2'],
    ['a record entry overrides an earlier text', ['bg-red-500', { 'bg-blue-500': true }], 'bg-blue-500'],
    ['colour and size of text do not conflict', ['text-red-500', 'text-lg'], 'text-red-500 text-lg'],
    ['false entries are dropped', ['flex', false, null, undefined, 0, '', 'gap-2'], 'flex gap-2'],
    ['false record entries are dropped', [{ hidden: false, block: true }], 'block'],
    ['nested lists are flattened', [['h-4', ['w-4']], 'h-8'], 'w-4 h-8'],
    ['extra spaces are collapsed', ['  mt-1   mb-2 '], 'mt-1 mb-2'],
  ])('%s', (_name, inputs, classes) => {
    expect(mergeClassNames(...inputs)).toBe(classes);
  });
});
