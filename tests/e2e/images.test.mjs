// Images pasted into a document in the real window: the bytes land in the
// ".assets" folder of the current folder, and the link to them at the caret.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  pressCtrl,
  sourceEditor,
  sourceLines,
  typeAtEnd,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';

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

const home = {
  'pics.md': '# Pictures\n\nHere:',
  'shots.md': '# Shots\n\nBelow',
  'drops.md': '# Drops\n\nHere',
};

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

// Switches the editor mode with the toolbar button of that title and waits
// for the other editor.
async function switchMode(app, title) {
  await forgetShownEditor(app);
  await (await app.session.findElement(By.css(`button[title="${title}"]`))).click();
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
    for (const name of names) {
      assert.match(name, /^image-\d{14}(-2)?\.png$/);
      assert.deepEqual(await readFile(file('.assets', name)), imageBytes, name);
    }
    const lines = await pollFor(() => sourceLines(app), (shown) => names.every((name) => shown.join('\n').includes(name)), 'both links');
    const links = lines.join('\n').match(/!\[shot\]\(\.assets\/image-[\d-]+\.png\)/g);
    assert.deepEqual(links?.map((link) => link.slice('![shot](.assets/'.length, -1)).sort(), names);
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
    assert.deepEqual(await readFile(file('.assets', linked[0])), imageBytes);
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
    assert.deepEqual(await readFile(file('.assets', gif[0])), imageBytes);
    assert.ok(!(await readdir(file('.assets'))).some((name) => name.includes('txt')));
    await pollFor(() => sourceLines(app), (lines) => lines.at(-1) === `Here ![a](.assets/${gif[0]})`, 'the link to the GIF');
  });
});
