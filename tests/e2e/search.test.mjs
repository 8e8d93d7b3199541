// Folder search in the real window: the side panel searches the working
// folder's documents, opens a result in the editor, and a replace in all
// files changes them on disk and the open document with them.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { chmod, readFile, stat, truncate } from 'node:fs/promises';
import { promisify } from 'node:util';
import { after, before, describe } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { answerQuestion, LIMIT_MS, pointerClick, poll, pressKey, startDriver, stopDriver } from './harness.mjs';
import { pollFor, pressCtrl, shownText, tabs, typeAtEnd, windowForSuite, wysiwygEditor } from './editing.mjs';
import { activityItem, byTestId, elementSoon, expectSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

// More files hold "kiwi" than the result list shows.
const kiwiFiles = 60;
const kiwiText = (index) => `# Kiwi ${index}\r\n\r\nkiwi and kiwi\r\n`;

const home = {
  'alpha.md': '# Alpha\n\nThe quick fox.\n\nAnother Fox line.\n',
  'beta.md': '# Beta\n\nNo animals here.\n',
  'deep/gamma.txt': 'A fox <b>in</b> a folder\n',
  'deep/node_modules/skipped.md': 'fox\n',
  'undo.md': '# Undo\n\nomicron line\n',
  'plums/a.md': 'plum and plum\n',
  'plums/b.md': 'plum\n',
  'plums/locked.md': 'plum\n',
  'background.md': '# Background\n\nsigma line\n',
  'quince/a.md': 'quince\n',
  'quince/huge.md': 'quince\n',
  ...Object.fromEntries(Array.from({ length: kiwiFiles }, (_, index) => [`fruit/kiwi${index}.md`, kiwiText(index)])),
};

// The shown results as [title, snippet] pairs, top to bottom.
const results = (app) =>
  app.script(
    `return [...document.querySelectorAll('[data-testid="search-result"]')]
       .map((row) => [row.querySelector('span').textContent, row.querySelector('[data-testid="search-snippet"]').textContent]);`,
  );

// Clicks the first result. The list is drawn anew whenever the search runs
// again, so a row found just before may be gone by the click: then the
// row is looked up again.
const openFirstResult = (app) =>
  poll(async () => {
    const [row] = await app.session.findElements(byTestId('search-result'));
    if (!row) return undefined;
    return row.click().then(
      () => true,
      (error) => {
        if (error.name === 'StaleElementReferenceError') return undefined;
        throw error;
      },
    );
  }, 'the first result clicked');

const marks = (app) =>
  app.script(`return [...document.querySelectorAll('[data-testid="search-snippet"] mark')].map((mark) => mark.textContent)`);

describe('folder search', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'search');

  pictured('finds, opens and replaces in every found file, the open document included', async () => {
    const { app } = shared;
    await (await activityItem(app, '搜索')).click();
    // The panel's module loads on first use.
    const input = await app.session.wait(until.elementLocated(byTestId('search-input')), LIMIT_MS, 'the search panel');
    await input.sendKeys('fox');
    const found = await pollFor(() => results(app), (shown) => shown.length === 2, 'two results');
    assert.deepEqual(found, [
      ['alpha', 'L3: The quick fox.'],
      ['gamma', 'L1: A fox <b>in</b> a folder'],
    ]);
    // The rows seen may be those of the keys typed so far ("fo" finds the
    // same lines), drawn again once the whole query's answer comes.
    await expectSoon(() => marks(app), ['fox', 'fox'], 'the matches marked');

    await openFirstResult(app);
    await pollFor(() => tabs(app), ({ active }) => active === 'alpha.md', 'alpha.md active');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Another Fox line.'), 'alpha.md shown');

    await (await elementSoon(app, byTestId('search-toggle-replace'))).click();
    await (await elementSoon(app, byTestId('replace-input'))).sendKeys('wolf');
    await (await elementSoon(app, byTestId('replace-all'))).click();
    await answerQuestion('alt+r');
    // The files are written one after the other: each is awaited, none read
    // while the replace may still be on its way to it.
    await pollFor(() => readFile(inHome('deep/gamma.txt'), 'utf8'), (text) => text === 'A wolf <b>in</b> a folder\n', 'gamma.txt rewritten');
    await pollFor(() => readFile(inHome('alpha.md'), 'utf8'), (text) => text === '# Alpha\n\nThe quick wolf.\n\nAnother wolf line.\n', 'alpha.md rewritten');
    assert.equal(await readFile(inHome('deep/node_modules/skipped.md'), 'utf8'), 'fox\n');
    assert.equal(await readFile(inHome('beta.md'), 'utf8'), '# Beta\n\nNo animals here.\n');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Another wolf line.'), 'the open document updated');
    await pollFor(() => results(app), (shown) => shown.length === 0, 'the search run again finds nothing');

    // A save of the open document keeps the replaced text.
    await pressCtrl(app, 's');
    await pollFor(() => app.script('return document.getElementById("save-status")?.textContent ?? ""'), (text) => text.includes('保存'), 'saved');
    assert.equal(await readFile(inHome('alpha.md'), 'utf8'), '# Alpha\n\nThe quick wolf.\n\nAnother wolf line.\n');
  });


  // Types `text` into an input of the panel in place of what it held.
  async function fill(app, testId, text) {
    const input = await elementSoon(app, byTestId(testId), testId);
    await input.clear();
    await input.sendKeys(text);
  }

  const kiwiTexts = () => Promise.all(Array.from({ length: kiwiFiles }, (_, index) => readFile(inHome(`fruit/kiwi${index}.md`), 'utf8')));
  const toastText = (app) => app.script('return document.querySelector(\'[role="status"], [data-testid="toast"]\')?.textContent ?? ""');

  pictured('Replace All asks first and then changes every matching file, listed or not', async () => {
    const { app } = shared;
    await fill(app, 'search-input', 'kiwi');
    await pollFor(() => results(app), (shown) => shown.length === 50, 'the first 50 results');
    await pollFor(
      () => app.script('return document.querySelector(\'[data-testid="search-count"]\')?.textContent'),
      (text) => text === '只列出前 50 个结果，匹配的文件更多',
      'the list said to be partial',
    );
    // The replacement does not hold the query in any case, so the search run
    // again after the replace finds nothing.
    await fill(app, 'replace-input', 'FIG');

    await (await elementSoon(app, byTestId('replace-all'))).click();
    await answerQuestion('alt+c');
    // Nothing is written after a cancel, however long one waits.
    await pollFor(() => app.script('return document.querySelectorAll(\'[data-testid="search-result"]\').length'), (count) => count === 50, 'the list kept');
    assert.deepEqual(await kiwiTexts(), Array.from({ length: kiwiFiles }, (_, index) => kiwiText(index)));

    await (await elementSoon(app, byTestId('replace-all'))).click();
    await answerQuestion('alt+r');
    const replaced = (index) => `# FIG ${index}\r\n\r\nFIG and FIG\r\n`;
    await pollFor(kiwiTexts, (texts) => texts.every((text, index) => text === replaced(index)), 'every kiwi file replaced, line ends kept');
    await pollFor(() => toastText(app), (text) => text.includes('已替换 180 处匹配，涉及 60 个文件'), 'the count of what changed');
    await pollFor(() => results(app), (shown) => shown.length === 0, 'the search run again finds nothing');
  });

  pictured('a replace in the open document is one undo step, and the typing before it stays undoable', async () => {
    const { app } = shared;
    await fill(app, 'search-input', 'omicron');
    await pollFor(() => results(app), (shown) => shown.length === 1, 'undo.md found');
    await openFirstResult(app);
    await pollFor(() => tabs(app), ({ active }) => active === 'undo.md', 'undo.md active');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('omicron line'), 'undo.md shown');
    await typeAtEnd(app, wysiwygEditor, ' typedomicron');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('omicron line typedomicron'), 'the typing shown');

    await fill(app, 'replace-input', 'OMEGA');
    await (await elementSoon(app, byTestId('replace-all'))).click();
    await answerQuestion('alt+r');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('OMEGA line typedOMEGA'), 'the replace shown');
    assert.match(await readFile(inHome('undo.md'), 'utf8'), /OMEGA line/);

    await (await elementSoon(app, By.css(wysiwygEditor))).click();
    await pressCtrl(app, 'z');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('omicron line typedomicron'), 'the replace undone');
    await pollFor(
      async () => {
        await pressCtrl(app, 'z');
        return shownText(app, wysiwygEditor);
      },
      (text) => text !== null && !text.includes('typed') && text.includes('omicron line'),
      'the typing undone too',
    );
  });
  // A file the user may not change: read-only for a user, immutable for
  // root, whom no permission bit stops. The returned function undoes it.
  async function lockFile(file) {
    if (process.getuid() !== 0) {
      await chmod(file, 0o444);
      return { reason: 'IO error: Permission denied (os error 13)', unlock: () => chmod(file, 0o644) };
    }
    const chattr = (flag) => promisify(execFile)('chattr', [flag, file]);
    await chattr('+i');
    return { reason: 'IO error: Operation not permitted (os error 1)', unlock: () => chattr('-i') };
  }

  pictured('Replace All leaves a file it may not change alone and says what it changed and what it could not', async (t) => {
    const { app } = shared;
    const locked = await lockFile(inHome('plums/locked.md')).catch((error) => {
      t.skip(`no file can be made unwritable here: ${error.message}`);
      return null;
    });
    if (locked === null) return;
    try {
      await fill(app, 'search-input', 'plum');
      await pollFor(() => results(app), (shown) => shown.length === 3, 'the three plum files');
      await fill(app, 'replace-input', 'pear');
      await (await elementSoon(app, byTestId('replace-all'))).click();
      await answerQuestion('alt+r');
      await pollFor(
        () => toastText(app),
        (text) => text === `已替换 3 处匹配，涉及 2 个文件；1 个文件未能修改：\n“plums/locked.md”：${locked.reason}`,
        'the counts and the file left alone, with the reason',
      );
      assert.equal(await readFile(inHome('plums/a.md'), 'utf8'), 'pear and pear\n');
      assert.equal(await readFile(inHome('plums/b.md'), 'utf8'), 'pear\n');
      assert.equal(await readFile(inHome('plums/locked.md'), 'utf8'), 'plum\n');
      await pollFor(() => results(app), (shown) => shown.length === 1 && shown[0][0] === 'locked', 'only the file left alone found again');
    } finally {
      await locked.unlock();
    }
  });

  pictured('a replace into a document open in a background tab is one undo step once the tab is shown', async () => {
    const { app } = shared;
    const showTab = async (label) => {
      await (await elementSoon(app, By.xpath(`//main//*[@role="tab"][normalize-space(.)="${label}"]`))).click();
      await pollFor(() => tabs(app), ({ active }) => active === label, `${label} active`);
    };
    await fill(app, 'search-input', 'sigma');
    await pollFor(() => results(app), (shown) => shown.length === 1 && shown[0][0] === 'background', 'background.md found');
    await openFirstResult(app);
    await pollFor(() => tabs(app), ({ active }) => active === 'background.md', 'background.md active');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('sigma line'), 'background.md shown');
    await showTab('undo.md');

    await fill(app, 'replace-input', 'TAU');
    await (await elementSoon(app, byTestId('replace-all'))).click();
    await answerQuestion('alt+r');
    await pollFor(() => readFile(inHome('background.md'), 'utf8'), (text) => text === '# Background\n\nTAU line\n', 'the file rewritten');

    await showTab('background.md');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('TAU line'), 'the replace shown');
    await pointerClick(await elementSoon(app, By.css(wysiwygEditor)));
    await pressKey('ctrl+z');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('sigma line'), 'the replace undone');
  });

  // Three gigabytes that take no disk. Made here, not with the folder, so the
  // other Replace Alls never meet it, and emptied after.
  pictured('a search and a Replace All pass a file too large to read by, and name it', async () => {
    const { app } = shared;
    const huge = inHome('quince/huge.md');
    const hugeSize = 3 * 2 ** 30;
    await truncate(huge, hugeSize);
    try {
      await fill(app, 'search-input', 'quince');
      await pollFor(() => results(app), (shown) => shown.length === 1 && shown[0][0] === 'a', 'the small file found');
      const skippedNote = () => app.script('return document.querySelector(\'[data-testid="search-skipped"]\')?.textContent ?? ""');
      const reason = '3.0 GB，超过 256 MB 的上限，未读取';
      await pollFor(skippedNote, (text) => text === `1 个文件未搜索：\n“quince/huge.md”：${reason}`, 'the huge file named as not searched');

      await fill(app, 'replace-input', 'medlar');
      await (await elementSoon(app, byTestId('replace-all'))).click();
      await answerQuestion('alt+r');
      await pollFor(
        () => toastText(app),
        (text) => text === `已替换 1 处匹配，涉及 1 个文件；1 个文件未能修改：\n“quince/huge.md”：${reason}`,
        'the counts and the huge file named as left alone',
      );
      assert.equal(await readFile(inHome('quince/a.md'), 'utf8'), 'medlar\n');
      assert.equal((await stat(huge)).size, hugeSize);
    } finally {
      await truncate(huge, 0);
    }
  });
});
