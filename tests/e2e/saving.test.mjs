// Saving that never loses the user's text, in the real window: a save that
// fails keeps the edit and says why, a file changed by another program is
// not written over without a question, auto save follows its settings, a
// document that cannot be read shows why, and closing the window asks about
// text that would be lost.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { existsSync } from 'node:fs';
import { readFile, rm, writeFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { By, Key } from 'selenium-webdriver';
import { answerFileDialog, answerQuestion, cancelFileDialog, startDriver, stopDriver } from './harness.mjs';
import {
  browserRow,
  openFromBrowser,
  pollFor,
  pressCtrl,
  shownText,
  statusText,
  tabs,
  typeAtEnd,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { activityItem, byTestId, elementSoon, expectSoon, storedState } from './page.mjs';

before(startDriver);
after(stopDriver);

// The auto save's default delay: a write it would make has happened by then.
const DEFAULT_AUTO_SAVE_MS = 10_000;
const MARGIN_MS = 1_500;

const home = {
  'locked.md': '# Locked\n\nText',
  'neighbour.md': '# Neighbour\n',
  'shared.md': '# Shared\n\nBase',
  'settings.md': '# Settings\n\nBase',
  'vanished.md': '# Vanished\n',
  'report.md': '# Report\n',
};

const setImmutable = (file, on) => promisify(execFile)('chattr', [on ? '+i' : '-i', file]);

const wysiwygLines = async (app) => {
  const text = await shownText(app, wysiwygEditor);
  return text === null ? null : text.split('\n').filter((line) => line.trim() !== '');
};

const toastText = (app) => shownText(app, '[data-testid="toast"]');

// Waits until no toast is shown, so the next one is a new one.
const toastGone = (app) => pollFor(() => toastText(app), (text) => text === null, 'the toast gone');

// Opens the settings dialog on its "editor" tab, runs `choose` and closes it.
async function inEditorSettings(app, choose) {
  await (await activityItem(app, '设置')).click();
  await (await elementSoon(app, By.xpath('//button[normalize-space(.)="编辑"]'))).click();
  await choose();
  await app.session.actions().sendKeys(Key.ESCAPE).perform();
}

// A new untitled document, the first, shown with `text` typed into it.
async function untitledWithText(app, text) {
  await (await elementSoon(app, By.css('button[title="新建文档"]'))).click();
  await pollFor(() => tabs(app), ({ active }) => active === '未保存文档1.md', 'the untitled document active');
  await pollFor(() => shownText(app, wysiwygEditor), (shown) => shown !== null, 'its editor shown');
  await typeAtEnd(app, wysiwygEditor, text);
}

const autoSaveSwitch = (app) => elementSoon(app, By.css('[data-testid="auto-save"] [role="switch"]'));

describe('saving without losing text', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'saving');

  pictured('a save that fails keeps the edit across a tab switch and tells the reason', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'locked.md');
    await setImmutable(file('locked.md'), true);
    try {
      await typeAtEnd(app, wysiwygEditor, ' kept');
      await openFromBrowser(app, 'neighbour.md');
      const reason = /^无法保存“locked\.md”：\S.*$/;
      await pollFor(() => toastText(app), (text) => reason.test(text ?? ''), 'the failure told in a toast');
      await openFromBrowser(app, 'locked.md');
      await expectSoon(() => wysiwygLines(app), ['Locked', 'Text kept'], 'the edit shown again');
      await toastGone(app);
      await pressCtrl(app, 's');
      await expectSoon(() => statusText(app, 'save-status'), '保存失败', 'the manual save failed');
      await pollFor(() => toastText(app), (text) => reason.test(text ?? ''), 'the reason told again');
      assert.equal(await readFile(file('locked.md'), 'utf8'), home['locked.md']);
    } finally {
      await setImmutable(file('locked.md'), false);
    }
    // Writable again, the next save writes the kept edit.
    await pressCtrl(app, 's');
    await pollFor(() => readFile(file('locked.md'), 'utf8'), (text) => text.includes('Text kept'), 'the edit written');
  });

  pictured("an export stopped by a save that fails says so, and the status bar tells the shown document's own state", async () => {
    const { app } = shared;
    await openFromBrowser(app, 'neighbour.md');
    await pressCtrl(app, 's');
    await pollFor(() => statusText(app, 'save-status'), (text) => text?.startsWith('已手动保存'), 'neighbour.md saved');
    await openFromBrowser(app, 'report.md');
    assert.equal(await statusText(app, 'save-status'), '', 'nothing saved of report.md yet');
    await setImmutable(file('report.md'), true);
    try {
      await typeAtEnd(app, wysiwygEditor, ' typed');
      await (await elementSoon(app, By.css('button[title="导出文档"]'))).click();
      const format = await elementSoon(app, byTestId('export-format-html'));
      if ((await format.getAttribute('aria-pressed')) !== 'true') await format.click();
      await (await elementSoon(app, byTestId('export-confirm-btn'))).click();
      await answerFileDialog(file('report-page'));
      await pollFor(() => toastText(app), (text) => text === '导出失败: 文档的修改未能保存，未导出', 'the export said not made');
      assert.equal(await statusText(app, 'save-status'), '保存失败');
      assert.equal(existsSync(file('report-page.html')), false);
    } finally {
      await setImmutable(file('report.md'), false);
    }
    await (await elementSoon(app, By.css('[data-testid="export-dialog"] button[aria-label="关闭"]'))).click();
    // Writable again, the edit is saved: nothing is left for the tests after.
    await pressCtrl(app, 's');
    await pollFor(() => readFile(file('report.md'), 'utf8'), (text) => text.includes('typed'), 'the edit written');
    await openFromBrowser(app, 'neighbour.md');
    await pollFor(() => statusText(app, 'save-status'), (text) => text?.startsWith('已手动保存'), "neighbour.md's own state again");
  });

  pictured('a file changed by another program is written only as the user answers', async (t) => {
    const { app } = shared;
    await openFromBrowser(app, 'shared.md');
    // Before each save the other program writes `theirs`, and, while the
    // question is shown, `meanwhile`: the answer then writes nothing, and the
    // question comes again about what is there now. After the answers the
    // file holds `onDisk` and the editor shows `shown`.
    const cases = [
      { answer: 'cancel', keys: ['alt+c'], typed: ' one', theirs: 'theirs one\n', onDisk: /^theirs one\n$/, shown: ['Shared', 'Base one'] },
      { answer: 'reload', keys: ['alt+r'], typed: ' two', theirs: 'theirs two\n', onDisk: /^theirs two\n$/, shown: ['theirs two'] },
      { answer: 'overwrite', keys: ['alt+o'], typed: ' three', theirs: 'theirs again\n', onDisk: /^theirs two three\n*$/, shown: ['theirs two three'] },
      {
        answer: 'overwrite of a file changed again while asked',
        keys: ['alt+o', 'alt+o'],
        typed: ' four',
        theirs: 'theirs four\n',
        meanwhile: 'theirs five\n',
        onDisk: /^theirs two three four\n*$/,
        shown: ['theirs two three four'],
      },
    ];
    for (const { answer, keys, typed, theirs, meanwhile, onDisk, shown } of cases) {
      await t.test(answer, async () => {
        await typeAtEnd(app, wysiwygEditor, typed);
        await writeFile(file('shared.md'), theirs);
        await pressCtrl(app, 's');
        const [first, ...later] = keys;
        await answerQuestion(first, { whenShown: () => meanwhile && writeFile(file('shared.md'), meanwhile) });
        const untouched = async () => assert.equal(await readFile(file('shared.md'), 'utf8'), meanwhile, 'asked again, nothing written');
        for (const key of later) await answerQuestion(key, { whenShown: untouched });
        await expectSoon(() => wysiwygLines(app), shown, 'the text shown');
        await pollFor(() => readFile(file('shared.md'), 'utf8'), (text) => onDisk.test(text), `the file as ${onDisk}`);
      });
    }
  });

  pictured('auto save follows the settings: off writes nothing, and a longer interval waits', async (t) => {
    const { app } = shared;
    const original = home['settings.md'];
    await openFromBrowser(app, 'settings.md');
    await t.test('switched off, nothing is written, and the edit is kept across a tab switch', async () => {
      await inEditorSettings(app, () => autoSaveSwitch(app).then((toggle) => toggle.click()));
      await expectSoon(async () => (await storedState(app))?.autoSave, false, 'auto save off');
      await typeAtEnd(app, wysiwygEditor, ' off');
      await sleep(DEFAULT_AUTO_SAVE_MS + MARGIN_MS);
      assert.equal(await readFile(file('settings.md'), 'utf8'), original);
      await openFromBrowser(app, 'neighbour.md');
      await openFromBrowser(app, 'settings.md');
      await expectSoon(() => wysiwygLines(app), ['Settings', 'Base off'], 'the edit shown again');
      assert.equal(await readFile(file('settings.md'), 'utf8'), original);
    });
    await t.test('switched on with 30 s, nothing is written before them', async () => {
      await inEditorSettings(app, async () => {
        await (await autoSaveSwitch(app)).click();
        await (await elementSoon(app, byTestId('auto-save-interval-30'))).click();
      });
      await expectSoon(async () => {
        const state = await storedState(app);
        return [state?.autoSave, state?.autoSaveInterval];
      }, [true, 30], 'auto save on, every 30 s');
      await typeAtEnd(app, wysiwygEditor, ' on');
      await sleep(DEFAULT_AUTO_SAVE_MS + MARGIN_MS);
      assert.equal(await readFile(file('settings.md'), 'utf8'), original);
    });
    await pressCtrl(app, 's');
    await pollFor(() => readFile(file('settings.md'), 'utf8'), (text) => text.includes('Base off on'), 'saved by hand');
  });

  pictured('a document that cannot be read shows why instead of an editor', async () => {
    const { app } = shared;
    const row = await browserRow(app, 'vanished.md');
    await rm(file('vanished.md'));
    await row.click();
    await pollFor(() => tabs(app), ({ active }) => active === 'vanished.md', 'vanished.md active');
    const shown = await pollFor(
      () => shownText(app, '[data-testid="document-load-error"]'),
      (text) => text !== null,
      'the error shown',
    );
    assert.match(shown, /^无法打开此文档\n[^\n]*vanished\.md/);
    // Editors kept hidden for the other open documents do not count.
    assert.equal(
      await app.script(`return document.querySelector('[data-shown-editor] [contenteditable="true"], .cm-content')`),
      null,
      'no editor',
    );
  });

  pictured('closing the tab of an untitled document with text asks first', async () => {
    const { app } = shared;
    await untitledWithText(app, 'Draft in a tab');
    const closeTab = async () => (await elementSoon(app, By.css('button[aria-label="Close 未保存文档1.md"]'))).click();
    await closeTab();
    await answerQuestion('Escape');
    await expectSoon(() => wysiwygLines(app), ['Draft in a tab'], 'the tab kept with its text');
    await closeTab();
    await answerQuestion('alt+n');
    await pollFor(() => tabs(app), ({ labels }) => !labels.includes('未保存文档1.md'), 'the tab closed');
  });

  // Last: the window closes here and norvane starts again.
  pictured('closing the window asks about an untitled document with text', async () => {
    const { app } = shared;
    await untitledWithText(app, 'Draft never saved');
    const requestClose = () => app.script('setTimeout(() => window.close())');
    // Dismissed, or "save" with its Save-As dialog cancelled: the window
    // stays with the text.
    const stays = [() => answerQuestion('Escape'), () => answerQuestion('alt+s').then(cancelFileDialog)];
    for (const answer of stays) {
      await requestClose();
      await answer();
      await expectSoon(() => wysiwygLines(app), ['Draft never saved'], 'the window open with the text');
    }
    await requestClose();
    await answerQuestion('alt+n');
    assert.equal(await app.restart(), 0, 'norvane ended normally');
    await app.waitForAppRoot();
    const { labels } = await tabs(app);
    assert.ok(!labels.some((label) => label.startsWith('未保存文档')), `no untitled tab comes back: ${labels}`);
    const { openFiles, activeFile } = await storedState(app);
    assert.ok(![...openFiles, activeFile].some((name) => name?.startsWith('未保存文档')), 'the record names none');
  });
});
