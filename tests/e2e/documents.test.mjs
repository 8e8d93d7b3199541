// A document and its file as a user changes them in the real window: typed
// edits survive another encoding declined in the status bar, a rename or a
// deletion from the file browser right after typing, a CRLF document is
// written back with CRLF, a UTF-16 one without a byte-order mark keeps its
// text, and files that are no text or too large are refused while the
// window goes on answering.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile, truncate } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By, until } from 'selenium-webdriver';
import { answerConfirmDialog, LIMIT_MS, pressKey, rightClick, startDriver, stopDriver } from './harness.mjs';
import {
  browserRow,
  openFromBrowser,
  pagePrompt,
  pollFor,
  pressCtrl,
  shownText,
  statusText,
  tabs,
  typeAtEnd,
  typeAtEndByKeyboard,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { byTestId, elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const AUTO_SAVE_MS = 10_000;
const crlfText = '---\r\ntitle: Lines\r\n---\r\n# Lines\r\n\r\nFirst line.\r\n';

// Every document lies in HOME, the working folder, which the file browser
// lists at the first start.
const home = {
  'encoding.md': '# Encoding\n\nPlain text.\n',
  'move.md': '# Move\n\nBefore.\n',
  'gone.md': '# Gone\n\nBye.\n',
  'stay.md': '# Stay\n',
  'crlf.md': crlfText,
  'utf16.md': Buffer.from('# 标题\n\nUTF-16 文字。\n', 'utf16le'),
  // Made large, and sparse, by the tests that open them.
  'zeros.md': '',
  'huge.md': '',
};

const loadError = (app) => shownText(app, '[data-testid="document-load-error"]');

// The file's text once `accepts` takes it.
const fileOnceWritten = (file, accepts, what, ms) => pollFor(() => readFile(file, 'utf8').catch(() => ''), accepts, what, ms);

// Watches for `ms` that `file` does not appear; fails as soon as it does.
async function staysAbsent(file, ms, what) {
  const start = performance.now();
  while (performance.now() - start < ms) {
    assert.equal(existsSync(file), false, what);
    await sleep(200);
  }
}

describe('documents and their files', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'documents');

  // Chooses `item` of the file browser's context menu on the row `name`.
  async function chooseInBrowser(app, name, item) {
    await rightClick(await browserRow(app, name));
    // The press reaches the page through the X server, a moment later.
    await (await app.session.wait(until.elementLocated(byTestId(`file-tree-menu-${item}`)), LIMIT_MS)).click();
  }

  pictured('another encoding declined keeps the typed text, which Ctrl+S then saves', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'encoding.md');
    await typeAtEnd(app, wysiwygEditor, ' Typed.');
    await (await elementSoon(app, byTestId('encoding-button'))).click();
    await (await elementSoon(app, By.xpath('//*[@role="menuitem"][normalize-space(.)="GBK"]'))).click();
    await answerConfirmDialog({ accept: false });
    assert.match(await shownText(app, wysiwygEditor), /Plain text\. Typed\./);
    assert.equal(await statusText(app, 'stats-encoding'), 'UTF-8');
    await pressCtrl(app, 's');
    const saved = await fileOnceWritten(file('encoding.md'), (text) => text.includes('Typed.'), 'the edit saved');
    assert.equal(saved.trim(), '# Encoding\n\nPlain text. Typed.');
  });

  pictured('a rename right after typing takes the edit along and leaves nothing under the old name', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'move.md');
    await typeAtEnd(app, wysiwygEditor, ' After.');
    await chooseInBrowser(app, 'move.md', 'rename');
    const prompt = await pagePrompt(app);
    await prompt.sendKeys('moved.md');
    await prompt.accept();
    await pollFor(() => tabs(app), ({ active }) => active === 'moved.md', 'the tab renamed');
    await fileOnceWritten(file('moved.md'), (text) => text.includes('Before. After.'), 'the edit under the new name');
    assert.match(await shownText(app, wysiwygEditor), /Before\. After\./);
    // Typed under the new name, the next edit is auto-saved there.
    await typeAtEnd(app, wysiwygEditor, ' Again.');
    await fileOnceWritten(file('moved.md'), (text) => text.includes('After. Again.'), 'the auto save', AUTO_SAVE_MS + LIMIT_MS);
    assert.equal(existsSync(file('move.md')), false, 'the old name is gone');
  });

  pictured('deleting the open document closes its tab and the auto save does not bring it back', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'stay.md');
    await openFromBrowser(app, 'gone.md');
    await typeAtEnd(app, wysiwygEditor, ' Typed.');
    await chooseInBrowser(app, 'gone.md', 'delete');
    await answerConfirmDialog({ accept: true });
    await pollFor(() => tabs(app), ({ labels }) => !labels.includes('gone.md'), 'the tab closed');
    await staysAbsent(file('gone.md'), AUTO_SAVE_MS + 2_000, 'the deleted file written back');
  });

  pictured('a UTF-16 file without a byte-order mark is read as UTF-16, and typing and Ctrl+S keep its text', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'utf16.md');
    assert.equal(await statusText(app, 'stats-encoding'), 'UTF-16 LE');
    assert.match((await shownText(app, wysiwygEditor)).trim(), /^标题\n+UTF-16 文字。$/);
    await typeAtEndByKeyboard(app, wysiwygEditor, ' Typed');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text.trim().endsWith('文字。 Typed'), 'the typed keys shown');
    await pressKey('ctrl+s');
    const saved = await fileOnceWritten(file('utf16.md'), (text) => text.includes('Typed'), 'the edit saved');
    assert.equal(saved.trim(), '# 标题\n\nUTF-16 文字。 Typed');
  });

  // The read runs beside the window: another command is answered meanwhile.
  pictured('100 MB of zero bytes are refused as no text, and the window answers meanwhile', async () => {
    const { app } = shared;
    await truncate(file('zeros.md'), 100 * 1024 * 1024);
    const outcome = await app.session.executeAsyncScript(
      `const [path, done] = arguments;
       const post = (cmd, args) =>
         window.webkit.messageHandlers.norvane.postMessage({ cmd, payload: JSON.stringify(args) }).then(JSON.parse);
       const started = performance.now();
       const reading = post('read_file_with_encoding', { path, encoding: null });
       post('path_exists', { path }).then(async (second) => {
         const answeredAfter = performance.now() - started;
         done({ second, answeredAfter, read: await reading });
       });`,
      file('zeros.md'),
    );
    assert.deepEqual(outcome.read, { ok: false, error: `IO error: Not a text document: ${file('zeros.md')}` });
    assert.deepEqual(outcome.second, { ok: true, value: true });
    assert.ok(outcome.answeredAfter < 1_000, `the second command answered after ${outcome.answeredAfter} ms`);
    await (await browserRow(app, 'zeros.md')).click();
    const shown = await pollFor(() => loadError(app), (text) => text?.includes('zeros.md'), 'the refusal');
    assert.equal(shown.trim(), '无法打开此文档\n“zeros.md”不是文本文档');
  });

  pictured('a file over 256 MB is refused with its size', async () => {
    const { app } = shared;
    await truncate(file('huge.md'), 3 * 1024 * 1024 * 1024);
    await (await browserRow(app, 'huge.md')).click();
    const shown = await pollFor(() => loadError(app), (text) => text?.includes('huge.md'), 'the refusal');
    assert.equal(shown.trim(), '无法打开此文档\n“huge.md”有 3.0 GB，超过了可打开文档的上限 256 MB');
  });

  pictured('a CRLF document with front matter is written back with CRLF throughout', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'crlf.md');
    await typeAtEnd(app, wysiwygEditor, ' Second.');
    await pressCtrl(app, 's');
    const saved = await fileOnceWritten(file('crlf.md'), (text) => text.includes('Second.'), 'the edit saved');
    assert.equal(saved, '---\r\ntitle: Lines\r\n---\r\n# Lines\r\n\r\nFirst line. Second.\r\n');
  });
});
