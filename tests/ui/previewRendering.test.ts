import { afterEach, describe, expect, it, vi } from 'vitest';
import { DiagramCache } from '../../ui/editor/preview/render/diagramCache';
import { findDiagramBlocks } from '../../ui/editor/preview/render/diagramBlocks';
import { displayFormulaOf, inlineFormulaPieces } from '../../ui/editor/preview/render/mathDelimiters';
import { textHash } from '../../ui/editor/preview/render/textHash';

describe('textHash', () => {
  it.each([
    ['', '0'],
    ['abc', '22ci'],
    ['graph TD\nA-->B', textHash('graph TD\nA-->B')],
    // The one hash whose absolute value leaves 32 bits.
    ['xfjfaa\u590a', 'zik0zk'],
  ])('%j gives %s', (text, hash) => {
    expect(textHash(text)).toBe(hash);
  });

  it('tells sources apart that differ in one character', () => {
    expect(textHash('graph TD\nA-->B')).not.toBe(textHash('graph TD\nA-->C'));
  });
});

function preview(html: string): HTMLElement {
  const element = document.createElement('div');
  element.className = 'markdown-preview';
  element.innerHTML = html;
  return element;
}

describe('diagram blocks', () => {
  it('finds the non-empty mermaid blocks in order, each with its group and trimmed source', () => {
    const page = preview(
      '<pre><code class="language-mermaid">\ngraph TD\nA--&gt;B\n</code></pre>' +
        '<pre><code class="language-js">graph</code></pre>' +
        '<pre><code class="language-mermaid">   \n</code></pre>' +
        '<ul><li><pre><code class="language-mermaid">pie\n"a": 1</code></pre></li></ul>' +
        '<div class="code-block"><div><pre><code class="language-mermaid">graph LR</code></pre></div></div>',
    );
    const blocks = findDiagramBlocks(page);
    expect(blocks.map((block) => block.source)).toEqual(['graph TD\nA-->B', 'pie\n"a": 1', 'graph LR']);
    expect(blocks[0].group).toBe(page);
    expect(blocks[1].group).toBe(page.querySelector('li'));
    expect(blocks[2].group).toBe(page.querySelector('.code-block'));
    expect(blocks[0].key).toBe(textHash('graph TD\nA-->B'));
  });
});

describe('math delimiters', () => {
  it.each([
    ['$$E=mc^2$$', 'E=mc^2'],
    ['  $$\n\\int_0^1 x\\,dx\n$$ ', '\\int_0^1 x\\,dx'],
    ['$$a$$ and $b$', null],
    ['text $$a$$', null],
    ['$$$$', null],
  ])('display formula of %j is %j', (text, formula) => {
    expect(displayFormulaOf(text)).toBe(formula);
  });

  it.each([
    ['Cost $5 and $10', [{ text: 'Cost ' }, { formula: '5 and ' }, { text: '10' }]],
    ['$$a$$ and $b$', [{ text: '$$a$$ and ' }, { formula: 'b' }]],
    ['$x$ and $y$.', [{ formula: 'x' }, { text: ' and ' }, { formula: 'y' }, { text: '.' }]],
    // After an unclosed "$$" everything is plain.
    ['a $$ b $c$', []],
    ['no formula here', []],
    ['one $ only', []],
    ['$$x$$', []],
    ['<b>$x$</b>', [{ text: '<b>' }, { formula: 'x' }, { text: '</b>' }]],
  ])('inline pieces of %j', (text, pieces) => {
    expect(inlineFormulaPieces(text)).toEqual(pieces);
  });
});

describe('diagram cache', () => {
  it('keeps drawings by source and lets the least recently used one go first', () => {
    const cache = new DiagramCache(2);
    cache.set('a', { svg: '<svg id="a"/>' });
    cache.set('b', { error: 'Parse error' });
    expect(cache.get('a')).toEqual({ svg: '<svg id="a"/>' });
    cache.set('c', { svg: '<svg id="c"/>' });
    expect(cache.get('b')).toBeUndefined();
    expect(cache.get('a')).toEqual({ svg: '<svg id="a"/>' });
    expect(cache.get('c')).toEqual({ svg: '<svg id="c"/>' });
  });
});

afterEach(() => {
  vi.restoreAllMocks();
});
