// What other programs do to the files and the folder the window works on:
// a document rewritten in another encoding, a file removed or replaced by a
// folder while its tab was hidden, and a second start of the program on the
// same home folder.
import assert from 'node:assert/strict';
import { mkdir, readFile, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { By } from 'selenium-webdriver';
import { fixtures, startAgain, startDriver, stopDriver } from './harness.mjs';
import { openFromBrowser, pollFor, pressCtrl, shownText, statusText, tabs, typeAtEnd, windowForSuite, wysiwygEditor } from './editing.mjs';
import { elementSoon, expectSoon, storedState } from './page.mjs';

before(startDriver);
after(stopDriver);

const gbkBytes = await readFile(path.join(fixtures, 'gbk-notes.md'));

const home = {
  'doc.md': '# Doc\n\nplain words\n',
  'other.md': '# Other\n',
  'gone.md': '# Gone\n\nstill here?\n',
  'folder.md': '# Folder\n\nsoon a folder\n',
  'second.md': '# Second\n',
};

const lines = (text) => text.split('\n').filter((line) => line.trim() !== '');
const wysiwygLines = async (app) => {
  const text = await shownText(app, wysiwygEditor);
  return text === null ? null : lines(text);
};

async function showTab(app, name) {
  await (await elementSoon(app, By.xpath(`//main[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="${name}"]`))).click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
}

const loadError = (app) =>
  app.script(`return document.querySelector('[data-testid="document-load-error"]')?.textContent ?? null`);

describe('files changed by other programs', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'outside');

  pictured('a document rewritten in GBK while hidden shows its Chinese text, and a save keeps it', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'doc.md');
    await openFromBrowser(app, 'other.md');
    await writeFile(file('doc.md'), gbkBytes);
    await showTab(app, 'doc.md');
    await expectSoon(() => wysiwygLines(app), ['会议纪要', '今天讨论了编码检测。', '第一项', '第二项'], 'the GBK text');
    assert.equal(await statusText(app, 'stats-encoding'), 'GBK');
    await typeAtEnd(app, wysiwygEditor, '!');
    await pressCtrl(app, 's');
    const written = await pollFor(
      () => readFile(file('doc.md'), 'utf8'),
      (text) => text.includes('!'),
      'the edit saved',
    );
    assert.ok(!written.includes('\uFFFD'), 'no replacement character written');
    for (const line of ['# 会议纪要', '今天讨论了编码检测。', '第二项!']) assert.ok(written.includes(line), `${line} written`);
  });

  pictured('a clean document whose file went while hidden shows that it cannot be read', async () => {
    const { app } = shared;
    for (const name of ['gone.md', 'folder.md']) await openFromBrowser(app, name);
    await showTab(app, 'other.md');
    await rm(file('gone.md'));
    await rm(file('folder.md'));
    await mkdir(file('folder.md'));
    for (const name of ['gone.md', 'folder.md']) {
      await showTab(app, name);
      await pollFor(() => loadError(app), (text) => text !== null, `${name}: the unreadable-document view`);
      assert.equal(await shownText(app, wysiwygEditor), null, `${name}: no old text shown as if on disk`);
    }
  });
});

describe('a second start on the same home folder', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'second-start');

  pictured('hands its file to the running window, and both states survive a restart', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'doc.md');
    const { status, output } = await startAgain(app.home, [file('second.md')]);
    assert.equal(status, 0, output);
    await pollFor(() => tabs(app), ({ labels }) => labels.includes('second.md'), 'the handed file opened as a tab');
    await expectSoon(
      async () => (await storedState(app))?.openFiles?.map((open) => path.basename(open)),
      ['doc.md', 'second.md'],
      'both files stored',
    );
    await app.relaunch();
    await app.waitForAppRoot();
    await pollFor(() => tabs(app), ({ labels }) => labels.includes('doc.md') && labels.includes('second.md'), 'both tabs back');
  });
});
