// Images pasted into a document in the real window: the bytes land in the
// ".assets" folder of the current folder, and the link to them at the caret.
// Images linked by local path show in both editors, from the allowed folders
// only, and one that another program keeps swapping for a FIFO never stops
// the window.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { closeSync, constants, mkdtempSync, openSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { readdir, readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { LIMIT_MS, startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  preview,
  pressCtrl,
  sourceEditor,
  sourceLines,
  typeAtEnd,
  typeAtEndByKeyboard,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { elementSoon } from './page.mjs';
import { within } from './waiting.mjs';

before(startDriver);
after(stopDriver);

// A 1×1 PNG, then a bulk of bytes of every value, so that the file must keep
// each byte as sent and a large payload crosses the bridge.
const pixel = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const bulk = Buffer.from(Array.from({ length: 2_000_000 }, (_, i) => (i * 7) % 256));
const imageBytes = Buffer.concat([pixel, bulk]);

// A 7×3 PNG beside a document, the same image in a folder that is neither
// the current folder nor the document's, and a text file beside it.
const map = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAcAAAADCAIAAADQoYKSAAAAEklEQVR4nGP4z8CAibAI4RQFAMeWFOx1QjWwAAAAAElFTkSuQmCC', 'base64');
const outside = mkdtempSync(path.join(tmpdir(), 'norvane-outside-'));
writeFileSync(path.join(outside, 'secret.png'), map);

const home = {
  'pics.md': '# Pictures\n\nHere:',
  'shots.md': '# Shots\n\nBelow',
  'drops.md': '# Drops\n\nHere',
  'web.md': '# Web\n\nSeen',
  'my map.png': map,
  'notes.txt': 'plain words',
  'swap.md': '# Swap\n\n![swap](swapped.png)\n\nTyped:',
  'swapped.png': map,
  'image.keep': map,
  'trip.md': `# Trip\n\n![map](my%20map.png)\n\n![words](notes.txt)\n\n![secret](${outside}/secret.png)\n`,
};

// Fails unless the file at `filePath` holds `expected`. The images are
// megabytes long: a failure names the lengths, both digests and the first
// byte that differs, not every byte.
async function assertFileBytes(filePath, expected) {
  const actual = await readFile(filePath);
  if (actual.equals(expected)) return;
  const digest = (bytes) => createHash('sha256').update(bytes).digest('hex');
  let offset = 0;
  while (offset < Math.min(actual.length, expected.length) && actual[offset] === expected[offset]) offset += 1;
  assert.fail(
    `${path.basename(filePath)}: ${actual.length} bytes, sha256 ${digest(actual)}; ` +
      `expected ${expected.length} bytes, sha256 ${digest(expected)}; first difference at byte ${offset}`,
  );
}

// Dispatches on the editor a paste event whose clipboard holds `count`
// PNG files named "shot.png" with the bytes given, one event per file, both
// within the same second.
function pasteImages(app, selector, count) {
  return app.script(
    `const [selector, base64, count] = arguments;
     const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     const target = document.querySelector(selector);
     for (let i = 0; i < count; i += 1) {
       const clipboard = new DataTransfer();
       clipboard.items.add(new File([bytes], 'shot.png', { type: 'image/png' }));
       target.dispatchEvent(new ClipboardEvent('paste', { clipboardData: clipboard, bubbles: true, cancelable: true }));
     }`,
    selector,
    imageBytes.toString('base64'),
    count,
  );
}

// Dispatches on the editor a paste event whose clipboard holds an address
// list, as a browser gives when an image's address is copied.
function pasteAddresses(app, selector, list) {
  return app.script(
    `const [selector, list] = arguments;
     const clipboard = new DataTransfer();
     clipboard.setData('text/uri-list', list);
     clipboard.setData('text/plain', list.split('\\n').at(-1));
     document.querySelector(selector).dispatchEvent(new ClipboardEvent('paste', { clipboardData: clipboard, bubbles: true, cancelable: true }));`,
    selector,
    list,
  );
}

// A web server on the loopback that serves the map as "/pic.png" to any
// origin, and nothing else.
function startImageServer() {
  const server = createServer((request, response) => {
    if (request.url === '/pic.png') {
      response.writeHead(200, { 'Content-Type': 'image/png', 'Access-Control-Allow-Origin': '*' });
      response.end(map);
    } else {
      response.writeHead(404, { 'Access-Control-Allow-Origin': '*' });
      response.end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Switches the editor mode with the toolbar button of that title and waits
// for the other editor.
async function switchMode(app, title) {
  await forgetShownEditor(app);
  await (await elementSoon(app, By.css(`button[title="${title}"]`))).click();
  await newEditorShown(app);
}

// Drops a text file and a GIF named "a.gif" (with the image's bytes) on the
// editor in one drop.
function dropFiles(app, selector) {
  return app.script(
    `const [selector, base64] = arguments;
     const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     const files = new DataTransfer();
     files.items.add(new File(['just text'], 'notes.txt', { type: 'text/plain' }));
     files.items.add(new File([bytes], 'a.gif', { type: '' }));
     document.querySelector(selector).dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));`,
    selector,
    imageBytes.toString('base64'),
  );
}

describe('pasted images', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'images');

  const savedImages = async (count) =>
    pollFor(
      async () => (await readdir(file('.assets')).catch(() => [])).sort(),
      (names) => names.length >= count,
      `${count} images in .assets`,
    );

  pictured('two images pasted in the same second are both kept and linked in the source editor', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'pics.md');
    await switchMode(app, '切换到源码模式');
    await typeAtEnd(app, sourceEditor, ' ');
    await pasteImages(app, sourceEditor, 2);
    const names = await savedImages(2);
    assert.equal(names.length, 2);
    const lines = await pollFor(() => sourceLines(app), (shown) => names.every((name) => shown.join('\n').includes(name)), 'both links');
    const links = lines.join('\n').match(/!\[shot\]\(\.assets\/image-[\d-]+\.png\)/g);
    assert.deepEqual(links?.map((link) => link.slice('![shot](.assets/'.length, -1)).sort(), names);
    // Each file is named before its bytes are all written; its link comes once they are.
    for (const name of names) {
      assert.match(name, /^image-\d{14}(-2)?\.png$/);
      await assertFileBytes(file('.assets', name), imageBytes);
    }
  });

  pictured('an image pasted in the WYSIWYG editor is linked in the document saved', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'shots.md');
    await switchMode(app, '切换到可视化编辑');
    const before = (await readdir(file('.assets'))).length;
    await typeAtEnd(app, wysiwygEditor, Key.ENTER);
    await pasteImages(app, wysiwygEditor, 1);
    const names = await savedImages(before + 1);
    await pressCtrl(app, 's');
    const saved = await pollFor(() => readFile(file('shots.md'), 'utf8'), (text) => text.includes('.assets/'), 'the saved link');
    const linked = names.filter((name) => saved.includes(`![shot](.assets/${name})`));
    assert.equal(linked.length, 1, saved);
    await assertFileBytes(file('.assets', linked[0]), imageBytes);
  });

  pictured('of the files dropped together only the image is saved and linked', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'drops.md');
    await switchMode(app, '切换到源码模式');
    await typeAtEnd(app, sourceEditor, ' ');
    await dropFiles(app, sourceEditor);
    const gif = await pollFor(
      async () => (await readdir(file('.assets'))).filter((name) => name.endsWith('.gif')),
      (names) => names.length > 0,
      'the dropped GIF',
    );
    assert.equal(gif.length, 1);
    // The file is named before its bytes are all written; the link comes once they are.
    await pollFor(() => sourceLines(app), (lines) => lines.at(-1) === `Here ![a](.assets/${gif[0]})`, 'the link to the GIF');
    await assertFileBytes(file('.assets', gif[0]), imageBytes);
    assert.ok(!(await readdir(file('.assets'))).some((name) => name.includes('txt')));
  });

  pictured('a pasted image address is fetched, saved and linked; one that cannot be fetched is pasted as text', async () => {
    const { app } = shared;
    const server = await startImageServer();
    try {
      const origin = `http://127.0.0.1:${server.address().port}`;
      await openFromBrowser(app, 'web.md');
      if ((await app.session.findElements(By.css(sourceEditor))).length === 0) await switchMode(app, '切换到源码模式');
      const before = await readdir(file('.assets')).catch(() => []);
      await typeAtEnd(app, sourceEditor, ' ');
      await pasteAddresses(app, sourceEditor, `${origin}/gone.png`);
      await pollFor(() => sourceLines(app), (lines) => lines.at(-1) === `Seen ${origin}/gone.png`, 'the address pasted as text');
      await pasteAddresses(app, sourceEditor, `# copied\n${origin}/page.html\n${origin}/pic.png`);
      const added = await pollFor(
        async () => (await readdir(file('.assets')).catch(() => [])).filter((name) => !before.includes(name)),
        (names) => names.length > 0,
        'the fetched image',
      );
      assert.equal(added.length, 1);
      assert.match(added[0], /^image-\d{14}(-\d+)?\.png$/);
      await pollFor(
        () => sourceLines(app),
        (lines) => lines.at(-1) === `Seen ${origin}/gone.png![image](.assets/${added[0]})`,
        'the link to the fetched image, without the address text',
      );
      await assertFileBytes(file('.assets', added[0]), map);
    } finally {
      server.close();
    }
  });

  // The natural size of each image in the editor shown, by its alt text;
  // null for one that shows nothing, "pending" while it is not yet loaded
  // from the app's origin.
  const naturalSizes = (app, root) =>
    app.script(
      `return Object.fromEntries([...document.querySelectorAll(arguments[0] + ' img')].map((image) => [
         image.alt,
         !(image.getAttribute('src') ?? '').startsWith('norvane://localhost/local-file/') || !image.complete
           ? 'pending'
           : image.naturalWidth > 0 ? [image.naturalWidth, image.naturalHeight] : null,
       ]))`,
      root,
    );

  pictured('images linked by local path show in the preview and the WYSIWYG editor from the allowed folders only', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'trip.md');
    if ((await app.session.findElements(By.css(preview))).length === 0) await switchMode(app, '切换到源码模式');
    const shown = (root) =>
      pollFor(
        () => naturalSizes(app, root),
        (sizes) => ['map', 'words', 'secret'].every((alt) => alt in sizes && sizes[alt] !== 'pending'),
        `the local image in ${root}`,
      );
    for (const root of [preview, wysiwygEditor]) {
      if (root === wysiwygEditor) await switchMode(app, '切换到可视化编辑');
      const sizes = await shown(root);
      assert.deepEqual(sizes.map, [7, 3], root);
      assert.equal(sizes.words, null, root);
      assert.equal(sizes.secret, null, root);
    }
    assert.match(await readFile(file('trip.md'), 'utf8'), /!\[map\]\(my%20map\.png\)/);
  });

  // Another program puts a FIFO where a shown image was, and the image back,
  // as fast as it can, while the page fetches the image again and again and
  // keys are typed. Every fetch is answered, with the image or "not found",
  // and the keys land.
  pictured('an image another program keeps swapping for a FIFO never stops the window', async () => {
    const { app } = shared;
    execFileSync('mkfifo', [file('fifo.keep')]);
    const swapper = spawn(
      process.execPath,
      [
        '-e',
        `const { linkSync, renameSync } = require('node:fs');
         const [image, fifo, staged, shown] = process.argv.slice(1);
         for (let pipe = true; ; pipe = !pipe) {
           linkSync(pipe ? fifo : image, staged);
           renameSync(staged, shown);
         }`,
        file('image.keep'),
        file('fifo.keep'),
        file('staged'),
        file('swapped.png'),
      ],
      { stdio: 'ignore' },
    );
    try {
      await openFromBrowser(app, 'swap.md');
      if ((await app.session.findElements(By.css(sourceEditor))).length === 0) await switchMode(app, '切换到源码模式');
      const fetches = app.script(
        `const address = '/local-file/' + encodeURIComponent(arguments[0]);
         const seen = {};
         for (let fetched = 0; fetched < 10000 && !(seen[200] >= 20 && seen[404] >= 20); fetched += 1) {
           const { status } = await fetch(address, { cache: 'no-store' });
           seen[status] = (seen[status] ?? 0) + 1;
         }
         return seen;`,
        file('swapped.png'),
      );
      // The limit only matters when a fetch holds the window: the writer
      // below then releases it, and the test fails instead of hanging.
      const statuses = await within(fetches, LIMIT_MS, 'the fetches of the swapped image');
      assert.deepEqual(Object.keys(statuses).sort(), ['200', '404']);
      await typeAtEndByKeyboard(app, sourceEditor, ' still here');
      await pollFor(() => sourceLines(app), (lines) => lines.at(-1) === 'Typed: still here', 'the keys typed meanwhile');
    } finally {
      swapper.kill();
      // A read stuck in opening the FIFO would hold the window: a writer
      // releases it, so that the window can close.
      try {
        closeSync(openSync(file('fifo.keep'), constants.O_WRONLY | constants.O_NONBLOCK));
      } catch {
        // No reader waits.
      }
    }
  });
});
