import { describe, expect, it } from 'vitest';
import { sanitizeHtml } from '../../ui/viewers/EpubViewer';
import { cleanChapterHtml } from '../../ui/viewers/sanitizeHtml';

describe('sanitizeHtml', () => {
  it.each([
    ['<p onclick="steal()">Hi</p>', '<p >Hi</p>'],
    ['a<SCRIPT>a()</SCRIPT>b', 'ab'],
    ['<script src="x.js"></script><p>kept</p>', '<p>kept</p>'],
    ['<script>open', '<script>open'],
    ['<iframe src="x"><p>in</p></iframe>after', 'after'],
    ['<object data="x"><param name="a"></object>', ''],
    ['<embed src="x.swf">text', 'text'],
    ['<form action="/x"><input name="q">Label<button>Go</button></form>rest', 'rest'],
    ["<img src=x onerror='boom()'>", '<img src=x >'],
    ['<meta http-equiv="Content-Type" content="text/html"/>', '<meta http-equiv="Content-Type" c/>'],
    ['The condition="ok" holds', 'The c holds'],
    ['<style>p{color:red}</style><a href="javascript:x()" style="color:red">l</a>', '<style>p{color:red}</style><a href="javascript:x()" style="color:red">l</a>'],
  ])('%s', (input, expected) => {
    expect(sanitizeHtml(input)).toBe(expected);
  });
});

// Every hostile form that a book can hold must come out of the two passes
// unable to run script, embed a document, submit, restyle the page or
// change its base address.
const hostile = [
  '<img src=x onerror=alert(1)>',
  '<img src=x ONERROR = alert(1)>',
  '<svg onload=alert(1)><circle r="1"/></svg>',
  '<svg><animate onbegin=alert(1) attributeName="x"/></svg>',
  '<body onload=alert(1)><p>x</p>',
  '<a href="javascript:alert(1)">link</a>',
  '<a href=" JaVaScRiPt:alert(1)">link</a>',
  '<svg><a xlink:href="javascript:alert(1)"><text>t</text></a></svg>',
  '<iframe srcdoc="<script>alert(1)</script>"></iframe>',
  '<div srcdoc="x">d</div>',
  '<iframe src="https://example.com">',
  '<object data="evil.swf">',
  '<embed src="evil.swf">',
  '<frameset><frame src="x"></frameset>',
  '<scr<script>x</script>ipt>alert(1)</script>',
  '<script>alert(1)',
  '<base href="https://evil.example/">',
  '<meta http-equiv="refresh" content="0;url=https://evil.example">',
  '<link rel="stylesheet" href="https://evil.example/a.css">',
  '<style>body { display: none }</style>',
  '<form action="https://evil.example"><input name="q"></form>',
  '<form><button formaction="javascript:alert(1)">go</button>',
  '<math><mtext><table><mglyph><style><img src=x onerror=alert(1)>',
  '<?xml version="1.0"?><html xmlns="http://www.w3.org/1999/xhtml"><head><script>alert(1)</script><link rel="stylesheet" href="s.css"/></head><body><p>x</p></body></html>',
];

const forbiddenTags = 'script, iframe, frame, frameset, object, embed, form, base, meta, link, style';

function problems(html: string): string[] {
  const holder = document.createElement('div');
  holder.innerHTML = html;
  const found: string[] = [];
  for (const element of holder.querySelectorAll(forbiddenTags)) found.push(`<${element.tagName.toLowerCase()}>`);
  for (const element of holder.querySelectorAll('*')) {
    for (const attribute of element.attributes) {
      const name = attribute.name.toLowerCase();
      if (name.startsWith('on') || name === 'srcdoc' || name === 'formaction' || name === 'action') found.push(name);
      if (/^\s*javascript:/i.test(attribute.value)) found.push(`${name}=${attribute.value}`);
    }
  }
  return found;
}

describe('cleanChapterHtml', () => {
  it.each(hostile)('%s', (snippet) => {
    expect(problems(cleanChapterHtml(snippet))).toEqual([]);
  });

  it('prefixes the ids and names a book brings', () => {
    expect(cleanChapterHtml('<p id="root">x</p><a name="status-bar">y</a>')).toBe(
      '<p id="user-content-root">x</p><a name="user-content-status-bar">y</a>',
    );
  });

  it('keeps the reading content', () => {
    const chapter =
      '<?xml version="1.0"?><html><head><title>T</title></head><body><h1>Title</h1><p class="x">Hi <em>there</em></p>' +
      '<img src="images/a.png" alt="A"/><a href="https://example.com/">out</a><ul><li>one</li></ul></body></html>';
    expect(cleanChapterHtml(chapter)).toBe(
      '<h1>Title</h1><p class="x">Hi <em>there</em></p><img src="images/a.png" alt="A"><a href="https://example.com/">out</a><ul><li>one</li></ul>',
    );
  });
});
