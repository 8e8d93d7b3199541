import { marked } from 'marked';
import { describe, expect, it } from 'vitest';
import { anchorsWholePattern, createPreviewLexer, renderTokens } from '../../ui/editor/preview/previewMarked';
import { MarkdownBlocks } from '../../ui/editor/preview/markdownBlocks';
import { PreviewSegments, type PreviewRendering } from '../../ui/editor/preview/previewSegments';
import { renderPreview, sanitizePreviewPieces } from '../../ui/editor/preview/renderPreview';

function parse(html: string): HTMLElement {
  const element = document.createElement('div');
  element.innerHTML = html;
  return element;
}

describe('renderPreview', () => {
  it.each([
    ['a table', '| a | b |\n|---|---|\n| 1 | 2 |', '<table>\n<thead>\n<tr>\n<th>a</th>'],
    ['strikethrough', '~~gone~~', '<p><del>gone</del></p>'],
    ['a task list', '- [x] done\n- [ ] open', '<li><input checked="" disabled="" type="checkbox"> done</li>'],
    ['a bare address', 'see https://example.com now', '<a href="https://example.com">https://example.com</a>'],
    ['a single line break as text', 'one\ntwo', '<p>one\ntwo</p>'],
    ['front matter', '---\ntitle: Notes\n---\nbody', '<hr>\n<h2>title: Notes</h2>\n<p>body</p>'],
    ['a mermaid block', '```mermaid\ngraph TD\nA-->B\n```', '<pre><code class="language-mermaid">graph TD\nA--&gt;B\n</code></pre>'],
    ['a heading without id', '# Title', '<h1>Title</h1>'],
    ['an image', '![logo](pic.png "Logo")', '<img src="pic.png" alt="logo" title="Logo">'],
    ['a link', '[home](https://example.com/)', '<a href="https://example.com/">home</a>'],
  ])('renders %s as marked does by default', (_name, text, expected) => {
    expect(renderPreview(text)).toContain(expected);
  });

  it('renders an empty text as nothing', () => {
    expect(renderPreview('')).toBe('');
  });

  const hostile = [
    '<script>alert(1)</script>',
    '<img src="x.png" onerror="alert(1)">',
    '[click](javascript:alert(1))',
    '<a href="JaVaScRiPt:alert(1)">x</a>',
    '<a href=" javascript:alert(1)">x</a>',
    '<div onclick="alert(1)">y</div>',
    '<iframe src="https://example.com"></iframe>',
    '<object data="x.swf"></object><embed src="x.swf">',
    '<form action="https://example.com"><input name="q"><button>go</button><select><option>1</option></select><textarea>t</textarea></form>',
    '<svg onload="alert(1)"><script>alert(1)</script><a href="javascript:alert(1)"><text>x</text></a></svg>',
    '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
    '<style>body { display: none }</style>',
    '<meta http-equiv="refresh" content="0;url=https://example.com"><base href="https://example.com/"><link rel="stylesheet" href="x.css">',
    '<a href="data:text/html,<script>alert(1)</script>">x</a>',
    '<details open ontoggle="alert(1)"><summary>s</summary>d</details>',
    '```html\n<script>alert(1)</script>\n```\n\n<noscript><p title="</noscript><img src=x onerror=alert(1)>">',
  ];

  it.each(hostile)('lets no script in from %s', (text) => {
    const page = parse(renderPreview(text));
    expect(page.querySelector('script, iframe, object, embed, form, button, select, textarea, style, meta, base, link')).toBeNull();
    for (const element of page.querySelectorAll('*')) {
      for (const attribute of element.attributes) {
        expect(attribute.name).not.toMatch(/^on/i);
        expect(attribute.value.replace(/\s/g, '')).not.toMatch(/^(javascript|data:text\/html)/i);
      }
    }
  });

  it('keeps what harmless raw HTML holds', () => {
    const page = parse(renderPreview('<img src="x.png" onerror="alert(1)">\n\n<details><summary>More</summary>\n\n**text**\n\n</details>'));
    expect(page.querySelector('img')?.getAttribute('src')).toBe('x.png');
    expect(page.querySelector('details > summary')?.textContent).toBe('More');
    expect(page.querySelector('details strong')?.textContent).toBe('text');
  });

  it("keeps the document's ids apart from the program's", () => {
    const page = parse(renderPreview('<span id="save-status">saved</span>'));
    expect(page.querySelector('span')?.id).toBe('user-content-save-status');
  });
});

describe('sanitising pieces together', () => {
  it.each([
    ['pieces that close what they open', ['<p>a</p>\n', '<img src="x.png" onerror="alert(1)">', '<div><b>c</b></div>']],
    ['a piece that leaves an element open', ['<div>a', 'b</div>', '<p>c</p>']],
    ['a piece that leaves a comment open', ['<!-- a', 'b -->', 'c']],
  ])('gives each of %s what sanitising it alone gives', (_name, pieces) => {
    const alone = pieces.map((piece) => serialized(sanitizePreviewPieces([piece])[0]));
    expect(sanitizePreviewPieces(pieces).map(serialized)).toEqual(alone);
  });
});

describe('start-anchored rules', () => {
  it.each([
    ['^a(b|c)', true],
    ['^(?!x|y)z', true],
    ['^[|]a', true],
    ['^a\\|b', true],
    ['^a|^b', true],
    ['^a|b', false],
    ['^(a)|(^b)', false],
    ['a', false],
  ])('%s is anchored as a whole: %s', (source, anchored) => {
    expect(anchorsWholePattern(source)).toBe(anchored);
  });

  it('lex as marked does with its own rules', () => {
    for (const text of documents) {
      expect(renderTokens(createPreviewLexer().lex(text))).toBe(marked.parse(text, { async: false }));
    }
  });

  it('lex inline text around addresses as marked does', () => {
    const random = randomSource(7);
    const pieces = ['a', 'Z', '9', ' ', '  \n', '\n', '*', '_', '`', '~', '(', '.', '@', 'x@y.io', 'http://', 'HTTPS://', 'ftp://', 'www.', 'mailto:', 'xmpp:', '\\', '<', '[', '!'];
    for (let run = 0; run < 400; run++) {
      const text = Array.from({ length: 1 + random(14) }, () => pieces[random(pieces.length)]).join('');
      expect(renderTokens(createPreviewLexer().lex(text)), JSON.stringify(text)).toBe(marked.parse(text, { async: false }));
    }
  });
});

// Documents whose blocks depend on each other across block boundaries.
const documents = [
  '# Title\n\nPara one.\n\nPara two.\n',
  '- a\n- b\n\n  still b\n\n- c\n\nafter\n',
  '1. one\n2. two\n\n   more\n3) other list\n',
  'See [the docs][docs] and [Docs].\n\n[docs]: https://example.com/docs "Docs"\n',
  '[early]: https://early.example\n\nUses [early] and [late].\n\n[late]: https://late.example\n[early]: https://second.example\n',
  'Text with a footnote[^1] and another[^note].\n\n[^1]: The note.\n[^note]: Another one.\n',
  '<div class="box">\n\n*inside* the box\n\n</div>\n\nafter the box\n',
  '<details>\n<summary>More</summary>\n\n- hidden\n- list\n\n</details>\n\nshown\n',
  '<div>\nunclosed div\n\nparagraph that the div holds\n\n# heading too\n',
  'A <a href="https://x.example">raw link opened\n\nhttps://bare.example stays text\n\nuntil </a> here\n\nhttps://linked.example\n',
  'Inline <b>bold opened\n\nnext paragraph\n\nclosed</b> now\n\nplain\n',
  '```js\nconst a = 1;\n```\n\n~~~\ntilde\n~~~\n\n    indented\n    code\n\nend\n',
  '```\nunclosed fence\n\n# not a heading\n',
  'Heading\n=======\n\nSub\n---\n\npara\n---\n',
  'Tabbed\n===\t\n\nSpaced\n\u00a0\n---\n',
  'para line\n| a | b |\n|---|---|\n| 1 | 2 |\n\nafter\n',
  '> quote\nlazy line\n> > nested\n\n> next\n',
  '<!-- a comment\n\nspanning blocks -->\n\nafter comment\n',
  '<script>\nlet a = "</div>";\n</script>\n\n<div>\n\ntext\n\n</div>\n',
  '<pre>\n\n  keep   spaces\n\n</pre>\n',
  'line one\r\nline two\r\n\r\n- item\r\n',
  '* [ ] task\n* [x] done\n\n    - [x] loose\n\n      text\n',
  '<table><tr><td>\n\n**cell**\n\n</td></tr></table>\n',
  '<svg width="10"><circle r="4"/></svg>\n\nafter svg\n',
  '---\ntitle: x\n---\n\n# Body\n',
  '<svg h="">\n<div class="x"></svg>\n\nafter\n',
  '<script><!--<script\n</script>\n\n# still script\n',
  '<div>\n\na|b\n-|-\n|</div>\n\nstill in the div\n',
  '- <table>\n</table>\n\nstill in the item\n',
  '<div>\n\nopen to the end\n\n',
  '',
  '\n\n\n',
];

function serialized(content: DocumentFragment): string {
  const box = document.createElement('div');
  box.append(content.cloneNode(true));
  return box.innerHTML;
}

function joined({ segments, complete }: PreviewRendering): string {
  expect(complete).toBe(true);
  return segments.map((segment) => serialized(segment.content)).join('');
}

// The segments' nodes, each rendering of an unfinished text drawn anew.
function partlyJoined({ segments }: PreviewRendering): string {
  return segments.map((segment) => serialized(segment.content)).join('');
}

describe('markdown blocks', () => {
  it('lexes only around a change, and keeps every block at its place in the text', () => {
    const blocks = new MarkdownBlocks();
    const text = Array.from({ length: 300 }, (_, i) => `Paragraph ${i}.\n\n- item ${i}\n\n`).join('');
    const before = [...(blocks.update(text) ?? [])];
    const changed = text.replace('Paragraph 150.', 'Paragraph 150, changed.');
    const after = blocks.update(changed) ?? [];
    expect(after.length).toBe(before.length);
    const relexed = after.filter((block, index) => block !== before[index]).length;
    expect(relexed).toBeGreaterThan(0);
    expect(relexed).toBeLessThan(30);
    for (const { token, start } of after) expect(changed.slice(start, start + token.raw.length)).toBe(token.raw);
  });
});

describe('preview segments', () => {
  it.each(documents.map((text) => [JSON.stringify(text.slice(0, 40)), text]))(
    'join to the whole rendering for %s',
    (_name, text) => {
      expect(joined(new PreviewSegments().render(text))).toBe(renderPreview(text));
    },
  );

  it.each([
    ['<div>\n\nopen\n\n', '<div>\n\nopen\n\nmore\n'],
    ['Text <a href="x">open\n\n', 'Text <a href="x">open\n\nhttps://example.com\n'],
  ])('render again what the end of %j cut short once the text goes on', (first, next) => {
    const segments = new PreviewSegments();
    segments.render(first);
    expect(joined(segments.render(next))).toBe(renderPreview(next));
  });

  it.each(documents.map((text) => [JSON.stringify(text.slice(0, 40)), text]))(
    'follow edits anywhere in %s',
    (_name, text) => {
      const segments = new PreviewSegments();
      segments.render(text);
      const positions = [...Array.from({ length: Math.ceil(text.length / 3) }, (_, k) => k * 3), text.length];
      for (const at of positions) {
        for (const edit of ['x', '\n', '\n\n', '</div>', '```', '- ', '[docs]: /other\n', '<a href="y">']) {
          const changed = text.slice(0, at) + edit + text.slice(at);
          expect(joined(segments.render(changed)), `${JSON.stringify(edit)} at ${at}`).toBe(renderPreview(changed));
        }
        const shortened = text.slice(0, at) + text.slice(at + 5);
        expect(joined(segments.render(shortened)), `5 characters cut at ${at}`).toBe(renderPreview(shortened));
      }
    },
  );
});

// A small deterministic generator, so that a failing case can be replayed.
function randomSource(seed: number): (limit: number) => number {
  let state = seed;
  return (limit) => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return Math.floor((state / 2147483648) * limit);
  };
}

const fragments = [
  ...documents,
  '## Section\n\nSome *text* with `code` and a [link](https://example.com).\n\n',
  '| x | y |\n|:-:|--:|\n| 1 | 2 |\n| 3 | 4 |\n\n',
  '> quoted\n> lines\n\n',
  '- one\n- two\n  - nested\n\n',
  '```\ncode\n```\n\n',
  'plain paragraph\nwith two lines\n\n',
];
const keystrokes = ['\n', '\n\n', ' ', '    ', '-', '#', '`', '```', '<', '>', '|', '=', '*', 'x', '[', ']', ':', '<div>', '</div>'];

describe('preview segments rendered a slice at a time', () => {
  const long = Array.from({ length: 40 }, (_, k) => fragments[k % fragments.length]).join('');
  const past = () => performance.now() - 1;

  it('go on from where the last slice stopped, one segment at least each time', () => {
    const segments = new PreviewSegments();
    const counts: number[] = [];
    let rendering = segments.render(long, past());
    while (!rendering.complete) {
      counts.push(rendering.segments.length);
      const before = rendering.segments;
      rendering = segments.render(long, past());
      expect(rendering.segments.slice(0, before.length)).toStrictEqual(before);
    }
    // Each slice adds a new segment, and the repeats of earlier ones on its way.
    counts.forEach((count, k) => expect(count).toBeGreaterThan(counts[k - 1] ?? 0));
    expect(counts.length).toBeGreaterThan(10);
    expect(joined(rendering)).toBe(renderPreview(long));
  });

  it.each([
    ['inside the rendered start', 10],
    ['past the rendered start', long.length - 10],
  ])('follow an edit %s made before the last slice', (_name, at) => {
    const segments = new PreviewSegments();
    for (let slice = 0; slice < 5; slice++) segments.render(long, past());
    const changed = `${long.slice(0, at)}\n\n<div>\n\n# open${long.slice(at)}`;
    let rendering = segments.render(changed, past());
    for (let slice = 0; !rendering.complete && slice < 1000; slice++) rendering = segments.render(changed, past());
    expect(joined(rendering)).toBe(renderPreview(changed));
    expect(partlyJoined(segments.render(long, past()))).not.toBe('');
  });
});

describe('preview segments on a long document', () => {
  it('follow random edits as the whole rendering does', { timeout: 600_000 }, () => {
    const random = randomSource(20240611);
    let text = Array.from({ length: 120 }, () => fragments[random(fragments.length)]).join('');
    const segments = new PreviewSegments();
    for (let step = 0; step < 250; step++) {
      const at = random(text.length + 1);
      const kind = random(3);
      if (kind === 0) text = text.slice(0, at) + keystrokes[random(keystrokes.length)] + text.slice(at);
      else if (kind === 1) text = text.slice(0, at) + text.slice(at + 1 + random(60));
      else text = text.slice(0, at) + fragments[random(fragments.length)] + text.slice(at);
      expect(joined(segments.render(text)), `step ${step}`).toBe(renderPreview(text));
    }
  });
});
