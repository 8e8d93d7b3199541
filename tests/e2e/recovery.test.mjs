// Text typed in the window survives the program's end however it comes: a
// signal (a logout, a kill) writes what auto save would and keeps the rest
// for the next start, and a crashed web process gives the text back to the
// page loaded in its place, without writing it over the file, nor over what
// another program wrote there meanwhile unless the user says so.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By } from 'selenium-webdriver';
import { picturedOnFailure, pollFor, pressCtrl, shownText, tabs, typeAtEnd, wysiwygEditor } from './editing.mjs';
import { answerQuestion, launchFor, poll, startDriver, stopDriver, typeText } from './harness.mjs';
import { elementSoon, journaledTexts } from './page.mjs';

before(startDriver);
after(stopDriver);

const original = '# B\n\nold text\n';
const toastText = (app) => shownText(app, '[data-testid="toast"]');
const shownLines = async (app) => (await shownText(app, wysiwygEditor))?.split('\n').filter((line) => line.trim() !== '') ?? null;

// Puts the caret at the end of the shown document and types `text` there
// with xdotool, then waits until the editor shows it.
async function typeIntoShown(app, text) {
  await typeAtEnd(app, wysiwygEditor);
  await typeText(text);
  await pollFor(() => shownText(app, wysiwygEditor), (shown) => shown?.includes(text.trim()), `${text} shown`);
}

async function startedWithB(t) {
  const app = await launchFor(t, { args: ['b.md'], home: { 'b.md': original } });
  await app.waitForAppRoot();
  await pollFor(() => shownLines(app), (lines) => lines?.join('|') === 'B|old text', 'b.md shown');
  return app;
}

test('a signal saves the shown edit and keeps an untitled text, which the next start offers back once', async (t) => {
  const app = await startedWithB(t);
  const bFile = path.join(app.home, 'b.md');
  await picturedOnFailure(app, 'recovery-signal', async () => {
    await (await elementSoon(app, By.css('button[title="新建文档"]'))).click();
    await pollFor(() => tabs(app), ({ active }) => active === '未保存文档1.md', 'the untitled document active');
    await typeIntoShown(app, 'DRAFT-U');
    await (await elementSoon(app, By.xpath('//*[@role="tab"][normalize-space(.)="b.md"]'))).click();
    await pollFor(() => shownLines(app), (lines) => lines?.join('|') === 'B|old text', 'b.md shown again');
    await typeIntoShown(app, ' EDIT-B');
    await sleep(300);
    process.kill(app.pid(), 'SIGTERM');

    assert.equal(await app.restart({ args: [] }), 128 + 15, 'ended by the signal');
    assert.equal(await readFile(bFile, 'utf8'), '# B\n\nold text EDIT-B\n');
    await app.waitForAppRoot();
    await pollFor(() => tabs(app), ({ labels, active }) => labels.includes('未保存文档1.md') && active === '未保存文档1.md', 'the untitled text back');
    await pollFor(() => shownLines(app), (lines) => lines?.join('|') === 'DRAFT-U', 'its text shown');
    assert.equal(await pollFor(() => toastText(app), (text) => text !== null, 'the note'), '已恢复未保存的文字：未保存文档1.md。只有保存后才会写入文件。');

    // Closed without saving, it is not offered again.
    await app.script('setTimeout(() => window.close(), 0)');
    await answerQuestion('alt+n');
    assert.equal(await app.restart(), 0);
    await app.waitForAppRoot();
    await sleep(1_000);
    assert.equal((await tabs(app)).labels.includes('未保存文档1.md'), false, 'not offered twice');
    assert.equal(await toastText(app), null);
  });
});

test('a web process killed just after typing gives the text back to the reloaded page, and only a save writes it', async (t) => {
  const app = await startedWithB(t);
  const bFile = path.join(app.home, 'b.md');
  await picturedOnFailure(app, 'recovery-crash', async () => {
    await typeIntoShown(app, ' EDIT-K2');
    await sleep(300);
    // By design the journal holds the keys by now; on a loaded machine the
    // kill waits until it does rather than racing it.
    await poll(async () => ((await journaledTexts(app.home)).some((text) => text.includes('EDIT-K2')) ? true : undefined), 'the edit journaled');
    const [lost] = await app.webProcesses();
    process.kill(lost, 'SIGKILL');
    await poll(async () => ((await app.webProcesses()).some((id) => id !== lost) ? true : undefined), 'a new web process');
    await app.reattach();
    await app.waitForAppRoot();

    await pollFor(() => shownLines(app), (lines) => lines?.join('|') === 'B|old text EDIT-K2', 'the edit back');
    const note = await pollFor(() => toastText(app), (text) => text !== null, 'the note');
    assert.equal(note, `页面进程意外崩溃，界面已重新载入。最后片刻输入的文字可能已经丢失。 已恢复未保存的文字：${bFile}。只有保存后才会写入文件。`);
    assert.equal(await readFile(bFile, 'utf8'), original, 'nothing written by itself');
    await typeAtEnd(app, wysiwygEditor);
    await pressCtrl(app, 's');
    await pollFor(() => readFile(bFile, 'utf8'), (text) => text === '# B\n\nold text EDIT-K2\n', 'written by the save');
    await poll(async () => ((await journaledTexts(app.home)).length === 0 ? true : undefined), 'the journal emptied');
  });
});

test('a text recovered after a kill is not saved over what another program wrote meanwhile: the save asks, and Cancel keeps both', async (t) => {
  const app = await startedWithB(t);
  const bFile = path.join(app.home, 'b.md');
  const theirs = '# B\n\ntheirs\n';
  await picturedOnFailure(app, 'recovery-changed', async () => {
    await typeIntoShown(app, ' EDIT-S');
    await poll(async () => ((await journaledTexts(app.home)).some((text) => text.includes('EDIT-S')) ? true : undefined), 'the edit journaled');
    process.kill(app.pid(), 'SIGKILL');
    await app.restart({ args: [], meanwhile: () => writeFile(bFile, theirs) });
    await app.waitForAppRoot();

    await pollFor(() => shownLines(app), (lines) => lines?.join('|') === 'B|old text EDIT-S', 'the recovered text shown');
    const note = await pollFor(() => toastText(app), (text) => text !== null, 'the note');
    assert.equal(note, `已恢复未保存的文字：${bFile}。只有保存后才会写入文件。 此后已被其他程序修改或移走：${bFile}。保存时会先询问。`);
    await typeAtEnd(app, wysiwygEditor);
    await pressCtrl(app, 's');
    await answerQuestion('alt+c');
    assert.equal(await readFile(bFile, 'utf8'), theirs, 'the other program\'s text stays');
    assert.deepEqual(await shownLines(app), ['B', 'old text EDIT-S'], 'the recovered text stays');
    await poll(async () => ((await journaledTexts(app.home)).some((text) => text.includes('EDIT-S')) ? true : undefined), 'still journaled');
  });
});
