// Exporting the open document in the real window: the HTML page saved where
// the save dialog says, and the print page handed to the default
// application with its images pointing at files that exist.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { answerFileDialog, startDriver, stopDriver } from './harness.mjs';
import { openFromBrowser, pollFor, pressCtrl, shownText, tabs, typeAtEnd, windowForSuite, wysiwygEditor } from './editing.mjs';
import { byTestId, elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

// The desktop's default application for HTML is a script that records the
// path it was handed; the program runs it through GIO as it would a browser.
// Its working folder is HOME, where the script lies.
const home = {
  'report.md': '# Report\n\n![chart](<my chart #1.png>) and ![icon](icons/i%20con.png)\n\n<img src="https://example.com/x.png">\n\nRaw </body> text.\n\nTail paragraph.\n',
  'my chart #1.png': 'not really a png',
  'icons/i con.png': 'not really a png',
  'out/.keep': '',
  'record-open.sh': 'printf "%s" "$1" > opened.part && mv opened.part opened.txt\n',
  '.local/share/applications/norvane-e2e-open.desktop':
    '[Desktop Entry]\nType=Application\nName=Recorder\nExec=sh record-open.sh %f\nMimeType=text/html;\n',
  '.config/mimeapps.list': '[Default Applications]\ntext/html=norvane-e2e-open.desktop\n',
};

const toastText = (app) => shownText(app, '[data-testid="toast"]');

async function exportAs(app, format, savedAs) {
  await app.script(`window.dispatchEvent(new CustomEvent('export:open'))`);
  await pollFor(async () => (await app.session.findElements(byTestId('export-dialog'))).length, (n) => n === 1, 'the export dialog');
  const button = await elementSoon(app, byTestId(`export-format-${format}`));
  if ((await button.getAttribute('aria-pressed')) !== 'true') await button.click();
  await (await elementSoon(app, byTestId('export-confirm-btn'))).click();
  await answerFileDialog(savedAs);
}

const fileAppears = (file, what) => pollFor(async () => existsSync(file), (found) => found, what);

describe('export', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'export');

  pictured('HTML export saves the page under the typed name with ".html" added', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'report.md');
    await exportAs(app, 'html', inHome('out', 'report-page'));
    const saved = inHome('out', 'report-page.html');
    await fileAppears(saved, 'the exported page on disk');
    await pollFor(() => toastText(app), (text) => text === `导出成功: HTML: ${saved}`, 'the success told');
    const page = await readFile(saved, 'utf8');
    assert.ok(page.startsWith('<!DOCTYPE html>\n<html lang="zh-CN">\n'));
    assert.ok(page.includes('<title>Norvane Export</title>'));
    assert.ok(page.includes('<h1>Report</h1>'));
    assert.ok(page.endsWith('</body>\n</html>'));
    assert.equal((await app.session.findElements(byTestId('export-dialog'))).length, 0);
  });

  pictured('PDF export opens the print page, whose images resolve to existing files', async () => {
    const { app } = shared;
    await exportAs(app, 'pdf', inHome('out', 'print.html'));
    const saved = inHome('out', 'print.html');
    await fileAppears(inHome('opened.txt'), 'the default application started');
    assert.equal(await readFile(inHome('opened.txt'), 'utf8'), saved);
    const page = await readFile(saved, 'utf8');
    assert.ok(page.includes('<title>Print</title>'));
    // A "</body>" written in the document does not cut the page short.
    assert.ok(page.includes('Tail paragraph.'));
    assert.ok(page.includes('window.print()'));
    const sources = [...page.matchAll(/<img[^>]*? src="([^"]*)"/g)].map((match) => match[1].replaceAll('&amp;', '&'));
    assert.equal(sources.length, 3);
    assert.equal(sources[2], 'https://example.com/x.png');
    for (const source of sources.slice(0, 2)) {
      assert.ok(source.startsWith('file:///'), source);
      assert.ok(existsSync(fileURLToPath(source)), `${source} names an existing file`);
    }
    assert.deepEqual(sources.slice(0, 2).map((source) => fileURLToPath(source)), [inHome('my chart #1.png'), inHome('icons', 'i con.png')]);
  });

  pictured('an export right after typing holds the typed text, saved first', async () => {
    const { app } = shared;
    await typeAtEnd(app, wysiwygEditor, ' EXPORTME');
    await exportAs(app, 'html', inHome('out', 'typed'));
    const saved = inHome('out', 'typed.html');
    await pollFor(() => toastText(app), (text) => text === `导出成功: HTML: ${saved}`, 'the success told');
    assert.ok((await readFile(saved, 'utf8')).includes('EXPORTME'), 'the typed text is in the page');
    assert.ok((await readFile(inHome('report.md'), 'utf8')).includes('EXPORTME'), 'the document was saved first');
  });

  pictured('keys typed while the export dialog is open never reach the document', async () => {
    const { app } = shared;
    await typeAtEnd(app, wysiwygEditor, ' before');
    const shown = await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('EXPORTME before'), 'the typing shown');
    await app.session.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('e').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
    await elementSoon(app, byTestId('export-dialog'), 'the export dialog');
    await pressCtrl(app, 'z');
    await app.session.actions().sendKeys('KEYS-BEHIND-DIALOG', Key.BACK_SPACE, Key.BACK_SPACE, Key.ENTER).perform();
    await (await elementSoon(app, By.css('[data-testid="export-dialog"] button[aria-label="关闭"]'))).click();
    await pollFor(async () => (await app.session.findElements(byTestId('export-dialog'))).length, (n) => n === 0, 'the dialog closed');
    assert.equal(await shownText(app, wysiwygEditor), shown);
    // The focus is back in the editor, at the caret.
    await app.session.actions().sendKeys('!').perform();
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('EXPORTME before!'), 'the next key in the document');
  });

  pictured('an untitled document is not exported: the user is told to save it first', async () => {
    const { app } = shared;
    await (await elementSoon(app, By.css('button[title="新建文档"]'))).click();
    await pollFor(() => tabs(app), ({ active }) => active === '未保存文档1.md', 'the untitled document active');
    await app.script(`window.dispatchEvent(new CustomEvent('export:open'))`);
    const button = await elementSoon(app, byTestId('export-format-html'));
    if ((await button.getAttribute('aria-pressed')) !== 'true') await button.click();
    await (await elementSoon(app, byTestId('export-confirm-btn'))).click();
    await pollFor(() => toastText(app), (text) => text === '导出失败: 请先保存文档', 'the refusal told');
    assert.equal((await app.session.findElements(byTestId('export-dialog'))).length, 1);
  });
});
