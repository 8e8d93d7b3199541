// What is too large to build whole in the real window. A document of a
// megabyte: keys typed into its first screen while the rest loads all reach
// it and the disk, in order, at the caret, and so do the keys typed around a
// click on another tab meanwhile, each in the document it was typed in. A folder of thousands
// of documents: only the rows near the viewport are built, and a far row is
// reached by scrolling and by the keys, opens its document and has its
// context menu. A document of one line of megabytes: it opens in the source
// editor with a notice, shows its end, and a switch to another tab answers.
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { after, before, describe } from 'node:test';
import { By, Key, until } from 'selenium-webdriver';
import { benchmarkDocument, firstHeading } from '../../bench/largeDocument.mjs';
import { LIMIT_MS, LONG_DOCUMENT_MS, pointerClick, pressKey, rightClick, startDriver, stopDriver, typeKeys } from './harness.mjs';
import {
  browserRow,
  openFromBrowser,
  pagePrompt,
  pollFor,
  pressCtrl,
  shownText,
  sourceEditor,
  tabs,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { byTestId, elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const COUNT = 3_000;
const name = (index) => `note-${String(index).padStart(4, '0')}.md`;
const longLine = `# ${'word '.repeat(600_000)}END\n`;
const largeText = benchmarkDocument();
const otherLargeText = benchmarkDocument(1);
const home = {
  'large.md': largeText,
  'large-2.md': otherLargeText,
  'other.md': '# Other\n\nOther text\n',
  ...Object.fromEntries(Array.from({ length: COUNT }, (_, index) => [`many/${name(index)}`, `# Note ${index}\n`])),
  'long-line.md': longLine,
  'small.md': '# Small\n\nA small document.\n',
};

const builtRows = (app) => app.script(`return document.querySelectorAll('[data-testid="file-tree-entry"]').length`);
// Scrolls the file browser to put row `index` at its top.
const scrollToRow = (app, index) =>
  app.script(
    `const row = document.querySelector('[data-testid="file-tree-entry"]');
     row.closest('.overflow-y-auto').scrollTop = arguments[0] * row.offsetHeight;`,
    index,
  );
const focusedRow = (app) => app.script(`return document.activeElement?.dataset?.path?.split('/').pop() ?? null`);

// Twenty keys as xdotool names them, typed at the end of the first heading:
// a word, a new paragraph, a key taken back. What they make of the text.
const keysTyped = ['space', 'k', 'e', 'p', 't', 'Return', 'i', 'n', 'space', 'o', 'r', 'd', 'e', 'r', 'question', 'BackSpace', 'period', 'space', 'o', 'k'];
const typedText = largeText.replace(`## ${firstHeading}\n\n`, `## ${firstHeading} kept\n\nin order. ok\n\n`);

describe('what is too large to build whole', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'large');
  describe('a document of a megabyte', () => {
    pictured('keeps the keys typed into its first screen while the rest loads and saves them, in order, at the caret', async () => {
      const { app } = shared;
      // For each key, whether the rest of the document was still loading.
      await app.script(
        `window.__e2eKeysWhileLoading = 0;
         window.addEventListener('keydown', () => {
           if (document.querySelector('[data-shown-editor] [data-testid="editor-loading-rest"]')) window.__e2eKeysWhileLoading += 1;
         }, true);`,
      );
      await (await browserRow(app, 'large.md')).click();
      const heading = await pollFor(
        () => app.script(`const heading = document.querySelector(arguments[0] + ' h2'); return heading?.textContent === arguments[1] ? heading : null`, wysiwygEditor, firstHeading),
        (found) => found !== null,
        'the first screen shown',
      );
      await heading.click();
      await typeKeys(['End', ...keysTyped], 1000 / 7);
      const firstBlocks = () => app.script(`return [...document.querySelector(arguments[0]).children].slice(0, 2).map((block) => block.textContent)`, wysiwygEditor);
      await pollFor(firstBlocks, (blocks) => blocks[0] === `${firstHeading} kept` && blocks[1] === 'in order. ok', 'the keys in the document', LONG_DOCUMENT_MS);
      await pressKey('ctrl+s');
      await pollFor(() => readFileSync(inHome('large.md'), 'utf8'), (text) => text === typedText, 'the keys on disk');
      assert.ok((await app.script('return window.__e2eKeysWhileLoading')) > 0, 'no key came while the rest was loading');
    });
  });

  describe('a document of a megabyte and another tab', () => {
    pictured('keeps the keys typed while it loads and around a click on the other tab, every one on disk after a save', async () => {
      const { app } = shared;
      await openFromBrowser(app, 'other.md');
      await app.script(
        `window.__e2eFirstKeyWhileLoading = null;
         window.addEventListener('keydown', () => {
           window.__e2eFirstKeyWhileLoading ??= document.querySelector('[data-shown-editor] [data-testid="editor-loading-rest"]') !== null;
         }, true);`,
      );
      // Clicks and keys go through the X server, as a user's do: the web view
      // hands the page the keys and the mouse in queues of their own, and on
      // a busy machine one overtakes the other.
      await pointerClick(await browserRow(app, 'large-2.md'));
      const heading = await pollFor(
        () => app.script(`const heading = document.querySelector(arguments[0] + ' h2'); return heading?.textContent === arguments[1] ? heading : null`, wysiwygEditor, firstHeading),
        (found) => found !== null,
        'the first screen shown',
      );
      await pointerClick(heading);
      await typeKeys(['End', 'a', 'b', 'c', 'd'], 1000 / 7);
      await pointerClick(await elementSoon(app, By.xpath('//*[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="other.md"]')));
      await typeKeys(['i', 'n', 'a'], 1000 / 7);
      await pressKey('ctrl+s');
      // A key typed before the click lands in the large document, one typed
      // after it at the caret of the other; a key that overtook the click
      // lands where the caret was when the page took it. So the large
      // document ends its heading with the first keys and the other begins
      // with the rest. Finishing the load at the switch reads the whole
      // megabyte at once, which takes minutes on a loaded machine with the
      // checked program.
      const typed = () => {
        const large = readFileSync(inHome('large-2.md'), 'utf8');
        const other = readFileSync(inHome('other.md'), 'utf8');
        const inLarge = large.startsWith(`## ${firstHeading}`) ? large.slice(`## ${firstHeading}`.length, large.indexOf('\n')) : null;
        const inOther = other.startsWith('# ') && other.endsWith('Other\n\nOther text\n') ? other.slice(2, -'Other\n\nOther text\n'.length) : null;
        return { inLarge, inOther, rest: large.slice(large.indexOf('\n')) === otherLargeText.slice(otherLargeText.indexOf('\n')) };
      };
      const { inLarge } = await pollFor(typed, ({ inLarge, inOther }) => `${inLarge}${inOther}` === 'abcdina', 'every key on disk', LONG_DOCUMENT_MS);
      assert.ok('abcd'.startsWith(inLarge), `the large document took ${JSON.stringify(inLarge)}`);
      assert.equal(typed().rest, true, 'the rest of the large document as it was');
      assert.equal(await app.script('return window.__e2eFirstKeyWhileLoading'), true, 'the first key came while the rest was loading');
    });
  });

  describe('a document of one long line', () => {
    pictured('opens in source mode with a notice, shows its end, and a switch to another tab answers', async () => {
      const { app } = shared;
      await openFromBrowser(app, 'small.md');
      // The notice shows for a few seconds, which may end before the
      // document does on a loaded machine: the page notes it as it comes.
      await app.script(
        `window.__e2eNotice = null;
         new MutationObserver((changes, observer) => {
           const toast = document.querySelector('[data-testid="toast"]');
           if (toast === null) return;
           window.__e2eNotice = toast.innerText;
           observer.disconnect();
         }).observe(document.body, { childList: true, subtree: true });`,
      );
      await openFromBrowser(app, 'long-line.md', 120_000);
      const notice = await pollFor(() => app.script('return window.__e2eNotice'), (text) => text !== null, 'the notice');
      assert.match(notice, new RegExp(longLine.length.toLocaleString('en-US')));
      assert.equal(await app.script('return document.querySelector(arguments[0]) === null', wysiwygEditor), true);
      await (await elementSoon(app, By.css(sourceEditor))).click();
      await pressCtrl(app, Key.END);
      await pollFor(() => shownText(app, sourceEditor), (text) => text?.trimEnd().endsWith('word END') ?? false, 'the end of the line shown');
      const smallTab = By.xpath('//*[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="small.md"]');
      await (await elementSoon(app, smallTab)).click();
      await pollFor(() => tabs(app), ({ active }) => active === 'small.md', 'small.md active again', 10_000);
      await pollFor(() => shownText(app, sourceEditor), (text) => text?.includes('A small document.') ?? false, 'small.md shown', 10_000);
    });
  });

  describe('a folder of thousands of documents', () => {

    async function enterMany(app) {
      await (await browserRow(app, 'many')).click();
      await browserRow(app, name(0));
    }

    pictured('builds only the rows near the viewport and shows a far row when scrolled to it', async () => {
      const { app } = shared;
      await enterMany(app);
      const built = await builtRows(app);
      assert.ok(built > 0 && built < 200, `${built} rows built of ${COUNT}`);
      const far = 2_500;
      await scrollToRow(app, far);
      await (await browserRow(app, name(far))).click();
      await pollFor(() => tabs(app), ({ active }) => active === name(far), `${name(far)} opened`);
      assert.ok((await builtRows(app)) < 200, 'still only the rows near the viewport');
    });

    pictured('the keys lead the focus to the last row and Enter opens it', async () => {
      const { app } = shared;
      await scrollToRow(app, 0);
      await app.script(`arguments[0].focus()`, await browserRow(app, name(0)));
      await (await app.session.switchTo().activeElement()).sendKeys(Key.END);
      await pollFor(() => focusedRow(app), (row) => row === name(COUNT - 1), 'the last row focused');
      await (await app.session.switchTo().activeElement()).sendKeys(Key.ARROW_UP, Key.ARROW_UP);
      await pollFor(() => focusedRow(app), (row) => row === name(COUNT - 3), 'the third row from the end focused');
      await (await app.session.switchTo().activeElement()).sendKeys(Key.ENTER);
      await pollFor(() => tabs(app), ({ active }) => active === name(COUNT - 3), `${name(COUNT - 3)} opened`);
    });

    pictured('the context menu of a far row renames its document', async () => {
      const { app } = shared;
      const index = 2_000;
      await scrollToRow(app, index);
      await rightClick(await browserRow(app, name(index)));
      await (await app.session.wait(until.elementLocated(byTestId('file-tree-menu-rename')), LIMIT_MS)).click();
      const prompt = await pagePrompt(app);
      assert.equal(await prompt.getText(), '重命名为');
      await prompt.sendKeys('zz-renamed.md');
      await prompt.accept();
      // The folder is listed again, from its top; the new name sorts last.
      const renamedRowShown = async () => {
        await scrollToRow(app, COUNT).catch(() => {});
        return (await app.session.findElements(By.css('[data-testid="file-tree-entry"][data-path$="/zz-renamed.md"]'))).length;
      };
      await pollFor(renamedRowShown, (found) => found === 1, 'the renamed row at the end');
      assert.equal(existsSync(inHome('many', name(index))), false);
      assert.equal(existsSync(inHome('many', 'zz-renamed.md')), true);
    });
  });
});
