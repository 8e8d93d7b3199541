// Folder search in the real window: the side panel searches the working
// folder's documents, opens a result in the editor, and a replace in all
// files changes them on disk and the open document with them.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { until } from 'selenium-webdriver';
import { startDriver, stopDriver } from './harness.mjs';
import { pollFor, pressCtrl, shownText, tabs, windowForSuite, wysiwygEditor } from './editing.mjs';
import { activityItem, byTestId, elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const home = {
  'alpha.md': '# Alpha\n\nThe quick fox.\n\nAnother Fox line.\n',
  'beta.md': '# Beta\n\nNo animals here.\n',
  'deep/gamma.txt': 'A fox <b>in</b> a folder\n',
  'deep/node_modules/skipped.md': 'fox\n',
};

// The shown results as [title, snippet] pairs, top to bottom.
const results = (app) =>
  app.script(
    `return [...document.querySelectorAll('[data-testid="search-result"]')]
       .map((row) => [row.querySelector('span').textContent, row.querySelector('[data-testid="search-snippet"]').textContent]);`,
  );

const marks = (app) =>
  app.script(`return [...document.querySelectorAll('[data-testid="search-snippet"] mark')].map((mark) => mark.textContent)`);

describe('folder search', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'search');

  pictured('finds, opens and replaces in every found file, the open document included', async () => {
    const { app } = shared;
    await (await activityItem(app, '搜索')).click();
    // The panel's module loads on first use.
    const input = await app.session.wait(until.elementLocated(byTestId('search-input')), 10_000, 'the search panel');
    await input.sendKeys('fox');
    const found = await pollFor(() => results(app), (shown) => shown.length === 2, 'two results');
    assert.deepEqual(found, [
      ['alpha', 'L3: The quick fox.'],
      ['gamma', 'L1: A fox <b>in</b> a folder'],
    ]);
    assert.deepEqual(await marks(app), ['fox', 'fox']);

    await (await app.session.findElements(byTestId('search-result')))[0].click();
    await pollFor(() => tabs(app), ({ active }) => active === 'alpha.md', 'alpha.md active');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Another Fox line.'), 'alpha.md shown');

    await (await elementSoon(app, byTestId('search-toggle-replace'))).click();
    await (await elementSoon(app, byTestId('replace-input'))).sendKeys('wolf');
    await (await elementSoon(app, byTestId('replace-all'))).click();
    await pollFor(() => readFile(inHome('deep/gamma.txt'), 'utf8'), (text) => text === 'A wolf <b>in</b> a folder\n', 'gamma.txt rewritten');
    assert.equal(await readFile(inHome('alpha.md'), 'utf8'), '# Alpha\n\nThe quick wolf.\n\nAnother wolf line.\n');
    assert.equal(await readFile(inHome('deep/node_modules/skipped.md'), 'utf8'), 'fox\n');
    assert.equal(await readFile(inHome('beta.md'), 'utf8'), '# Beta\n\nNo animals here.\n');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Another wolf line.'), 'the open document updated');
    await pollFor(() => results(app), (shown) => shown.length === 0, 'the search run again finds nothing');

    // A save of the open document keeps the replaced text.
    await pressCtrl(app, 's');
    await pollFor(() => app.script('return document.getElementById("save-status")?.textContent ?? ""'), (text) => text.includes('保存'), 'saved');
    assert.equal(await readFile(inHome('alpha.md'), 'utf8'), '# Alpha\n\nThe quick wolf.\n\nAnother wolf line.\n');
  });
});
