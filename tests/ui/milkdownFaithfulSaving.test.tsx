import { describe, expect, it } from 'vitest';
import { selectIn, showEditor, wait, withEditorTimers } from './milkdownTesting';

withEditorTimers();

// Every construct that the editor's serializer writes otherwise than it was
// typed, around the paragraph "Edit me."
const documents: [string, string][] = [
  ['bullets and setext headings', 'Notes\n=====\n\n- one\n- two\n\nEdit me.\n\nPart\n----\n\n+ plus\n'],
  ['indented code and a spaced rule', 'Intro.\n\n    indented code\n    more code\n\nEdit me.\n\n* * *\n\n___\n'],
  [
    'a hard break, reference links and their definitions',
    'Line one  \nline two with [a link][site].\n\n[site]: https://example.com "Site"\n\nEdit me.\n\nAn ![image][pic] too.\n\n[pic]: pic.png "Pic"\n',
  ],
  ['a table as typed, and an escaped character', '| a | long b |\n|---|:-:|\n| 1 | 2 |\n\nEdit me.\n\nA \\* star and 1\\. dot.\n'],
  [
    'an ordered list the editor would number anew, emphasis and html',
    '1. one\n1. two\n3. three\n\nEdit me.\n\n__strong__ and _em_\n\n<div>\nraw\n</div>\n',
  ],
  ['a heading directly above, blank lines and no final line break', '# Head\nEdit me.\n\n\n\nQuote:\n> a\nlazy'],
  ['a blockquote, a footnote and a fence of tildes', '> quoted\n> more\n\nEdit me.[^1]\n\n[^1]: The note.\n\n~~~ js\nlet x;\n~~~\n'],
];

const withFrontMatter = '---\ntitle: Trip\ntags: [a, b]\n---\n\n# Trip\n\nEdit me.\n\n- one\n';

// Types `typed` before the first occurrence of `before` in the editor's text.
async function typeBefore(editable: HTMLElement, before: string, typed: string) {
  const walker = document.createTreeWalker(editable, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node as Text;
    const at = text.data.indexOf(before);
    if (at < 0) continue;
    text.data = text.data.slice(0, at) + typed + text.data.slice(at);
    await wait(0);
    return;
  }
  throw new Error(`no text ${before}`);
}

// The top-level block of the editable element holding `text`.
function blockWith(editable: HTMLElement, text: string): HTMLElement {
  const block = [...editable.children].find((child) => child.textContent?.includes(text));
  if (!(block instanceof HTMLElement)) throw new Error(`no block with ${text}`);
  return block;
}

async function reported(shown: Awaited<ReturnType<typeof showEditor>>): Promise<string[]> {
  await wait(600);
  shown.binding.flushChanges();
  return shown.onChange.mock.calls.map(([markdown]) => markdown);
}

describe('WYSIWYG editor saving', () => {
  it.each(documents)('writes back %s as loaded, but for the edited paragraph', async (_name, content) => {
    const shown = await showEditor(content, { withFrontMatter: true });
    await typeBefore(shown.editable, 'Edit me.', 'Now ');
    expect(await reported(shown)).toStrictEqual([content.replace('Edit me.', 'Now Edit me.')]);
  });

  it('keeps the front matter and the blank line after it', async () => {
    const shown = await showEditor(withFrontMatter, { withFrontMatter: true });
    await typeBefore(shown.editable, 'Trip', 'My ');
    expect(await reported(shown)).toStrictEqual([withFrontMatter.replace('# Trip', '# My Trip')]);
  });

  it.each([...documents, ['front matter', withFrontMatter]])('reports nothing for loading and selecting %s', async (_name, content) => {
    const shown = await showEditor(content, { withFrontMatter: true });
    selectIn(shown.editable, 'p');
    expect(await reported(shown)).toStrictEqual([]);
  });

  it('keeps an image without a title in the paragraph being edited', async () => {
    const shown = await showEditor('Edit me: ![a cat](cat.png) and ![](dog.png "Dog").\n');
    await typeBefore(shown.editable, 'Edit me', 'Now ');
    expect(shown.editable.querySelector('img[alt="a cat"]')).not.toBeNull();
    expect(await reported(shown)).toStrictEqual(['Now Edit me: ![a cat](cat.png) and ![](dog.png "Dog").\n']);
  });

  it('reports nothing once an edit is taken back by hand', async () => {
    const shown = await showEditor(documents[0][1]);
    await typeBefore(shown.editable, 'Edit me.', 'x');
    const typed = blockWith(shown.editable, 'xEdit me.').firstChild as Text;
    typed.data = typed.data.replace('xEdit', 'Edit');
    await wait(0);
    expect(await reported(shown)).toStrictEqual([]);
  });

  it.each([
    ['first', 'First', 'One First\n\n- a\n- b\n\nLast'],
    ['last', 'Last', 'First\n\n- a\n- b\n\nOne Last'],
  ])('changes only the %s block when it is edited', async (_name, word, expected) => {
    const shown = await showEditor('First\n\n- a\n- b\n\nLast', { withFrontMatter: true });
    await typeBefore(shown.editable, word, 'One ');
    expect(await reported(shown)).toStrictEqual([expected]);
  });

  it('drops a deleted block and keeps its neighbours as they were', async () => {
    const shown = await showEditor('Notes\n=====\n\nGone.\n\n- one\n- two\n');
    blockWith(shown.editable, 'Gone.').remove();
    expect(await reported(shown)).toStrictEqual(['Notes\n=====\n\n- one\n- two\n']);
  });

  it('writes a new block between two kept ones with blank lines around it', async () => {
    const shown = await showEditor('Notes\n=====\n\n- one\n- two\n');
    const added = document.createElement('p');
    added.textContent = 'Added.';
    blockWith(shown.editable, 'Notes').after(added);
    await wait(0);
    expect(await reported(shown)).toStrictEqual(['Notes\n=====\n\nAdded.\n\n- one\n- two\n']);
  });

  it('writes the whole document anew when a kept block would read otherwise next to its new neighbour', async () => {
    // Without the paragraph, the two lists would read as one.
    const shown = await showEditor('- a\n\nBetween.\n\n- b\n');
    blockWith(shown.editable, 'Between.').remove();
    expect(await reported(shown)).toStrictEqual(['* a\n\n- b\n']);
  });
});
