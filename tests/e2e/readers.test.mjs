// PDF files and EPUB books in the real window: a PDF opened from the command
// line shows its first page and follows the page and zoom buttons; a book
// shows its chapters and table of contents; a hostile chapter runs nothing.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { By } from 'selenium-webdriver';
import { launch, LIMIT_MS, startDriver, stopDriver } from './harness.mjs';
import { picturedOnFailure, pollFor, tabs } from './editing.mjs';
import { makeEpub } from './epubFixture.mjs';
import { byTestId, elementSoon, expectSoon } from './page.mjs';
import { makePdf } from './pdfFixture.mjs';

before(startDriver);
after(stopDriver);

// Each hostile form sets a mark on the page if it ever runs.
const hostileChapter = [
  '<p id="hostile">Hostile chapter</p>',
  '<img src="missing.png" onerror=window.__pwned=1>',
  '<svg onload=window.__pwned=2><circle r="1"/></svg>',
  `<iframe srcdoc="<script>parent.__pwned=3</script>"></iframe>`,
  '<a id="script-link" href="javascript:window.__pwned=4">link</a>',
  '<base href="https://evil.example/"/>',
  '<style>body { display: none }</style>',
  '<script>window.__pwned=5</script>',
].join('');

const home = {
  'three.pdf': makePdf(['First page', 'Second page', 'Third page']),
  'broken.pdf': 'not a PDF at all',
  // A chapter that tries to cover the whole window and to take the app's id.
  'cover.epub': makeEpub({
    title: 'Cover',
    chapters: [
      {
        title: 'Covering',
        body:
          '<div id="root" style="position:fixed;top:0;left:0;width:100vw;height:100vh;z-index:99999;background:rgba(200,0,0,.3)">covering</div>' +
          '<p id="cover-text">Under the cover.</p>',
      },
    ],
  }),
  'book.epub': makeEpub({
    title: 'Sample Book',
    author: 'A. Writer',
    chapters: [
      { title: 'Opening', body: '<h1>Opening</h1><p>First words.</p>' },
      { title: 'Middle', body: '<p>Middle words.</p>', inToc: false },
      { title: 'Hostile', body: hostileChapter },
    ],
  }),
};

// Whether the element under the middle of each element of `selector` is
// that element or inside it.
const ownsItsMiddle = (app, selector) =>
  app.script(
    `return [...document.querySelectorAll(arguments[0])].map((element) => {
       const { left, top, width, height } = element.getBoundingClientRect();
       return element.contains(document.elementFromPoint(left + width / 2, top + height / 2));
     });`,
    selector,
  );

const text = (app, id) => app.script(`return document.querySelector('[data-testid="${id}"]')?.textContent ?? null`);
const click = async (app, id) => (await elementSoon(app, byTestId(id))).click();
const enabled = async (app, id) => (await elementSoon(app, byTestId(id))).isEnabled();
// What the canvas holds once drawn: "page@scale".
const rendered = (app) => app.script(`return document.querySelector('[data-testid="pdf-canvas"]')?.dataset.rendered ?? null`);

// The file browser lists documents only: a reader's file is opened from
// the command line, by starting the window again in the same HOME.
async function openTab(app, name) {
  await app.relaunch({ args: [name] });
  await app.waitForAppRoot();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
}

describe('readers', () => {
  const shared = { app: null };
  before(async () => {
    shared.app = await launch({ home, args: ['three.pdf'] });
    await shared.app.waitForAppRoot();
  });
  after(() => shared.app?.close());
  const pictured = (name, body) => test(name, () => picturedOnFailure(shared.app, `readers-${name}`, () => body(shared.app)));

  pictured('a PDF from the command line shows page 1 and follows the buttons', async (app) => {
    await expectSoon(() => rendered(app), '1@1.5', 'page 1 drawn at 150%');
    assert.equal(await text(app, 'pdf-page-label'), '1 / 3');
    assert.equal(await text(app, 'pdf-zoom-label'), '150%');
    assert.equal(await enabled(app, 'pdf-prev'), false);
    // The page's text was drawn: dark pixels on the canvas.
    const dark = await app.script(`const c = document.querySelector('[data-testid="pdf-canvas"]');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0; for (let i = 0; i < d.length; i += 4) if (d[i] < 100 && d[i + 3] > 0) n++; return n;`);
    assert.ok(dark > 100, `text drawn on the canvas (${dark} dark pixels)`);

    await click(app, 'pdf-next');
    await expectSoon(() => rendered(app), '2@1.5', 'page 2 drawn');
    await click(app, 'pdf-zoom-in');
    await expectSoon(() => rendered(app), '2@1.75', 'page 2 drawn at 175%');
    assert.equal(await text(app, 'pdf-zoom-label'), '175%');

    // Quick changes: every draw under way gives way to the next, and the
    // canvas ends on what the toolbar shows.
    await app.script(`for (const id of ['pdf-next', 'pdf-zoom-out', 'pdf-prev', 'pdf-zoom-out', 'pdf-next', 'pdf-zoom-out'])
      document.querySelector('[data-testid="' + id + '"]').click();`);
    await expectSoon(() => rendered(app), '3@1', 'page 3 drawn at 100%');
    assert.equal(await text(app, 'pdf-page-label'), '3 / 3');
    assert.equal(await text(app, 'pdf-zoom-label'), '100%');
    assert.equal(await enabled(app, 'pdf-next'), false);

    await click(app, 'pdf-reset');
    await expectSoon(() => rendered(app), '1@1.5', 'reset to page 1 at 150%');
  });

  pictured('the data pdf.js loads is served with fitting types', async (app) => {
    const served = await app.session.executeAsyncScript(`const done = arguments[0];
      const paths = ['/pdfjs/cmaps/UniGB-UCS2-H.bcmap', '/pdfjs/standard_fonts/FoxitSerif.pfb', '/pdfjs/standard_fonts/LiberationSans-Regular.ttf',
        '/pdfjs/wasm/openjpeg.wasm', '/pdfjs/wasm/jbig2.wasm', '/pdfjs/iccs/CGATS001Compat-v2-micro.icc'];
      const sandbox = fetch('/pdfjs/wasm/quickjs-eval.js').then((r) => r.text()).then((t) => t.slice(0, 15).toLowerCase());
      Promise.all([...paths.map((p) => fetch(p).then(async (r) => [p, r.status, r.headers.get('content-type'), (await r.arrayBuffer()).byteLength > 0])), sandbox])
        .then(done, (e) => done(String(e)));`);
    assert.deepEqual(served, [
      ['/pdfjs/cmaps/UniGB-UCS2-H.bcmap', 200, 'application/octet-stream', true],
      ['/pdfjs/standard_fonts/FoxitSerif.pfb', 200, 'application/x-font-type1', true],
      ['/pdfjs/standard_fonts/LiberationSans-Regular.ttf', 200, 'application/font-sfnt', true],
      ['/pdfjs/wasm/openjpeg.wasm', 200, 'application/wasm', true],
      ['/pdfjs/wasm/jbig2.wasm', 200, 'application/wasm', true],
      ['/pdfjs/iccs/CGATS001Compat-v2-micro.icc', 200, 'application/vnd.iccprofile', true],
      // The sandbox that would run a document's scripts is not shipped: its path answers the page.
      '<!doctype html>',
    ]);
  });

  pictured('a file that is no PDF shows the reason', async (app) => {
    await openTab(app, 'broken.pdf');
    const error = await app.session.wait(async () => (await app.session.findElements(byTestId('pdf-error')))[0], LIMIT_MS, 'the error');
    assert.match(await error.getText(), /^Error: \S/);
  });

  pictured('a book shows its chapters and table of contents', async (app) => {
    await openTab(app, 'book.epub');
    await app.session.wait(async () => (await app.session.findElements(byTestId('epub-viewer')))[0], LIMIT_MS, 'the book');
    assert.equal(await text(app, 'epub-book-title'), 'Sample Book');
    const titles = await app.script(`return [...document.querySelectorAll('[data-testid="epub-toc-entry"]')].map((e) => e.textContent)`);
    assert.deepEqual(titles, ['Opening', 'Chapter 2', 'Hostile']);
    assert.equal(await text(app, 'epub-counter'), '1/3');
    assert.equal(await text(app, 'epub-chapter-title'), 'Opening');
    assert.match(await text(app, 'epub-content'), /First words\./);
    assert.equal(await enabled(app, 'epub-prev'), false);

    await click(app, 'epub-next');
    await expectSoon(() => text(app, 'epub-counter'), '2/3', 'the second chapter counted');
    await pollFor(() => text(app, 'epub-content'), (shown) => shown?.includes('Middle words.'), 'the second chapter shown');
    const tocs = async () => (await app.session.findElements(byTestId('epub-toc'))).length;
    await click(app, 'epub-toggle-toc');
    await expectSoon(tocs, 0, 'the table of contents hidden');
    await click(app, 'epub-toggle-toc');
    await expectSoon(tocs, 1, 'the table of contents shown');
  });

  pictured('a hostile chapter runs no script and leaves the page alone', async (app) => {
    const entries = await pollFor(() => app.session.findElements(byTestId('epub-toc-entry')), (found) => found.length === 3, 'the chapter list');
    await entries[2].click();
    // The reader prefixes a chapter's ids, so they cannot clash with the app's.
    await elementSoon(app, By.css('#user-content-hostile'), 'the hostile chapter');
    assert.equal(await entries[2].getAttribute('aria-current'), 'true');
    await (await elementSoon(app, By.css('#user-content-script-link'))).click().catch(() => {});
    // Give an image error or a load handler time to fire.
    await app.script(`return new Promise((done) => setTimeout(done, 500))`);
    const page = await app.script(`return {
      pwned: window.__pwned ?? null,
      base: document.querySelectorAll('base').length,
      styles: document.querySelectorAll('[data-testid="epub-content"] style, [data-testid="epub-content"] iframe').length,
      handlers: [...document.querySelectorAll('[data-testid="epub-content"] *')].flatMap((e) => [...e.attributes].map((a) => a.name)).filter((n) => n.startsWith('on')),
      href: document.querySelector('#user-content-script-link')?.getAttribute('href') ?? null,
      bodyShown: getComputedStyle(document.body).display !== 'none',
      location: location.href,
    }`);
    assert.deepEqual(page, { pwned: null, base: 0, styles: 0, handlers: [], href: null, bodyShown: true, location: page.location });
    assert.match(page.location, /^norvane:/);
  });

  pictured("a chapter's fixed element stays inside the reader and its ids keep to themselves", async (app) => {
    await openTab(app, 'cover.epub');
    await app.session.wait(async () => (await app.session.findElements(By.css('#user-content-cover-text')))[0], LIMIT_MS, 'the chapter');
    // The program's own root keeps its id; the chapter's carries the prefix.
    assert.equal(await app.script(`return document.querySelectorAll('#root').length`), 1);
    assert.equal(await app.script(`return document.getElementById('root').contains(document.getElementById('user-content-root'))`), true);
    const places = {
      toolbar: '[data-testid="main-content"] > div:first-child > button',
      tabs: '[role="tab"]',
      'file browser': '[data-testid="sidebar"]',
      'status bar': '[data-testid="status-bar"]',
      'chapter list': '[data-testid="epub-toc-entry"]',
      'reader buttons': '[data-testid="epub-prev"], [data-testid="epub-next"], [data-testid="epub-toggle-toc"]',
    };
    for (const [name, selector] of Object.entries(places)) {
      const owned = await ownsItsMiddle(app, selector);
      assert.ok(owned.length > 0, `${name} shown`);
      assert.deepEqual(owned, owned.map(() => true), `${name} stays on top`);
    }
  });
});
