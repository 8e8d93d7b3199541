import { beforeEach, describe, expect, it, vi } from 'vitest';
import { drawDiagrams } from '../../ui/editor/preview/render/diagramPass';
import { loadKatex, loadMermaid } from '../../ui/editor/preview/render/libraries';
import { typesetMath } from '../../ui/editor/preview/render/mathPass';
import { textHash } from '../../ui/editor/preview/render/textHash';

// Mermaid does not lay out in jsdom: a stand-in draws an SVG naming its id
// and fails on any source holding "bad". KaTeX is the real one.
const render = vi.fn(async (id: string, source: string) => {
  if (source.includes('bad')) throw new Error(`Parse error on line 1: ${source}`);
  return { svg: `<svg id="${id}"><text>${source.length}</text></svg>` };
});

vi.mock('../../ui/editor/preview/render/libraries', async (importOriginal) => {
  const actual = await importOriginal<typeof import('../../ui/editor/preview/render/libraries')>();
  return { loadMermaid: vi.fn(async () => ({ render })), loadKatex: vi.fn(actual.loadKatex) };
});

const running = () => false;

function preview(html: string): HTMLElement {
  const element = document.createElement('div');
  element.className = 'markdown-preview';
  element.innerHTML = html;
  document.body.replaceChildren(element);
  return element;
}

const diagram = (source: string) => `<pre><code class="language-mermaid">${source}</code></pre>`;

beforeEach(() => {
  render.mockClear();
  vi.mocked(loadMermaid).mockClear();
  vi.mocked(loadKatex).mockClear();
});

describe('diagram pass', () => {
  const flow = diagram('graph TD\nA--&gt;B');
  const page = `<h1>Plan</h1>${flow}<p>between</p>${diagram('graph bad')}${flow}`;

  it('draws each diagram once after its block and shows an error box for a broken one', async () => {
    const root = preview(page);
    await drawDiagrams(root, running);
    const key = textHash('graph TD\nA-->B');
    expect([...root.children].map((child) => child.tagName + (child.getAttribute('data-mermaid-id') ?? ''))).toEqual([
      'H1',
      'PRE',
      `DIVmermaid-${key}`,
      'P',
      'PRE',
      `DIVerror-${textHash('graph bad')}`,
      // The same source twice in one group is drawn once.
      'PRE',
    ]);
    expect(root.querySelector('.mermaid-container svg')?.id).toBe(`mermaid-${key}`);
    expect(root.querySelector('.mermaid-error')?.textContent).toBe(
      'Diagram render failed: Parse error on line 1: graph bad',
    );
    await drawDiagrams(root, running);
    expect(root.querySelectorAll('.mermaid-container, .mermaid-error')).toHaveLength(2);
  });

  it('never draws a source twice: a rebuilt preview gets its drawings back from the cache', async () => {
    await drawDiagrams(preview(page), running);
    const drawn = render.mock.calls.length;
    const rebuilt = preview(`<p>new intro</p>${page}`);
    await drawDiagrams(rebuilt, running);
    expect(render.mock.calls.length).toBe(drawn);
    expect(rebuilt.querySelectorAll('.mermaid-container svg')).toHaveLength(1);
    expect(rebuilt.querySelectorAll('.mermaid-error')).toHaveLength(1);
    await drawDiagrams(preview(diagram('graph TD\nA--&gt;C')), running);
    expect(render.mock.calls.length).toBe(drawn + 1);
  });

  it('does not load Mermaid for a preview without diagrams, nor draw for a host that went', async () => {
    await drawDiagrams(preview('<pre><code class="language-js">x</code></pre>'), running);
    expect(loadMermaid).not.toHaveBeenCalled();
    const root = preview(diagram('graph LR\nX--&gt;Y'));
    await drawDiagrams(root, () => true);
    expect(root.querySelector('.mermaid-container')).toBeNull();
  });
});

describe('math pass', () => {
  it('typesets a display formula once, after its unchanged paragraph', async () => {
    const root = preview('<p>$$E=mc^2$$</p><p>after</p>');
    await typesetMath(root, running);
    await typesetMath(root, running);
    expect(root.children[0].outerHTML).toBe('<p>$$E=mc^2$$</p>');
    expect(root.querySelectorAll('.katex-block')).toHaveLength(1);
    expect(root.children[1].matches('div.katex-block')).toBe(true);
    expect(root.children[1].querySelector('.katex-display annotation')?.textContent).toBe('E=mc^2');
  });

  it.each([
    ['<p>Cost $5 and $10</p>', 'p', ['Cost ', '5 and ', '10']],
    ['<p>$$a$$ and $b$</p>', 'p', ['$$a$$ and ', 'b']],
    ['<ul><li>item $x^2$</li></ul>', 'li', ['item ', 'x^2']],
    ['<table><tr><td>$y$ cell</td></tr></table>', 'td', ['y', ' cell']],
    ['<p>see <a href="https://x.test">link</a> and $x$</p>', 'p', ['see link and ', 'x']],
  ])('typesets the inline formulas of %s', async (html, selector, parts) => {
    const root = preview(html);
    await typesetMath(root, running);
    const element = root.querySelector(selector) as HTMLElement;
    const shown = [...element.childNodes].map((node) =>
      node instanceof Element ? node.querySelector('annotation')?.textContent : node.textContent,
    );
    expect(shown).toEqual(parts);
    expect(element.querySelector('a')).toBeNull();
    const typeset = element.innerHTML;
    await typesetMath(root, running);
    expect(element.innerHTML).toBe(typeset);
  });

  it('inserts the text around a formula as text, never as markup', async () => {
    const root = preview('<p>&lt;img src=x onerror=alert(1)&gt; $x$ &lt;b&gt;</p>');
    await typesetMath(root, running);
    const paragraph = root.querySelector('p') as HTMLElement;
    expect(paragraph.querySelector('.katex')).not.toBeNull();
    expect(paragraph.querySelector('img, b')).toBeNull();
    expect(paragraph.firstChild?.textContent).toBe('<img src=x onerror=alert(1)> ');
  });

  it('shows a formula KaTeX cannot read in its error form, once', async () => {
    const root = preview('<p>bad $\\frac{$ here</p>');
    await typesetMath(root, running);
    const typeset = root.innerHTML;
    expect(root.querySelector('.katex-error')?.textContent).toBe('\\frac{');
    await typesetMath(root, running);
    expect(root.innerHTML).toBe(typeset);
  });

  it('does not load KaTeX for a preview without a "$"', async () => {
    await typesetMath(preview('<p>plain</p>'), running);
    expect(loadKatex).not.toHaveBeenCalled();
  });
});
