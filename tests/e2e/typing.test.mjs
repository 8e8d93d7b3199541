// Where typed keys land in the real window, pressed through the X server as
// a user presses them: never in the document behind a dialog, however the
// dialog was opened, and in a new document as soon as it shows.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By } from 'selenium-webdriver';
import { pointerClick, pressKey, startDriver, stopDriver, typeText } from './harness.mjs';
import {
  browserRow,
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  shownText,
  tabs,
  toolbarButton,
  typeAtEnd,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { activityItem, elementSoon, framesDrawn } from './page.mjs';

before(startDriver);
after(stopDriver);

const paragraphs = ['Under settings.', 'Under about.', 'Under export.'];
const home = { 'keys.md': `# Keys\n\n${paragraphs.join('\n\n')}\n` };

const dialogsShown = (app) => app.script(`return document.querySelectorAll('[role="dialog"]').length`);

// The text of the paragraph holding the page's caret, or null.
const caretParagraph = (app) =>
  app.script(`const node = getSelection().focusNode; return (node?.nodeType === 1 ? node : node?.parentElement)?.closest('p')?.textContent ?? null`);

async function caretAtEndOf(app, paragraph) {
  await pointerClick(await elementSoon(app, By.xpath(`//*[@data-shown-editor]//p[normalize-space(.)="${paragraph}"]`)));
  await pressKey('End');
  await pollFor(() => caretParagraph(app), (text) => text === paragraph, `the caret in "${paragraph}"`);
}

describe('typed keys', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'typing');

  pictured('never change the document behind a dialog opened with a click, and follow the caret once it closes', async (t) => {
    const { app } = shared;
    await openFromBrowser(app, 'keys.md');
    const closeByButton = async () => pointerClick(await elementSoon(app, By.css('[role="dialog"] button[aria-label="关闭"]')));
    const cases = [
      { dialog: '设置', paragraph: paragraphs[0], opener: () => activityItem(app, '设置'), close: () => pressKey('Escape') },
      { dialog: '关于', paragraph: paragraphs[1], opener: () => activityItem(app, '关于'), close: () => pressKey('Escape') },
      { dialog: '导出文档', paragraph: paragraphs[2], opener: () => toolbarButton(app, '导出文档'), close: closeByButton },
    ];
    let expected = home['keys.md'];
    for (const { dialog, paragraph, opener, close } of cases) {
      await t.test(dialog, async () => {
        await caretAtEndOf(app, paragraph);
        const shown = await shownText(app, wysiwygEditor);
        await pointerClick(await opener());
        await pollFor(() => dialogsShown(app), (count) => count === 1, `${dialog} open`);
        await typeText('abc');
        await pressKey('BackSpace');
        await pressKey('Return');
        await framesDrawn(app);
        assert.equal(await shownText(app, wysiwygEditor), shown, 'the document behind the dialog');

        await close();
        await pollFor(() => dialogsShown(app), (count) => count === 0, `${dialog} closed`);
        // The caret is back where it was: the next key lands there, and the
        // file written holds that key and nothing typed before.
        await typeText('!');
        await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes(`${paragraph}!`), 'the key after closing');
        await pressKey('ctrl+s');
        expected = expected.replace(paragraph, `${paragraph}!`);
        await pollFor(() => readFile(inHome('keys.md'), 'utf8'), (text) => text === expected, 'the file saved');
      });
    }
  });

  pictured('after Ctrl+N reach the new document, wherever the focus was', async (t) => {
    const { app } = shared;
    const cases = [
      { from: 'the caret in a document', where: () => typeAtEnd(app, wysiwygEditor), name: '未保存文档1.md' },
      { from: 'a row of the file browser', where: async () => pointerClick(await browserRow(app, 'keys.md')), name: '未保存文档2.md' },
    ];
    for (const { from, where, name } of cases) {
      await t.test(from, async () => {
        await where();
        await forgetShownEditor(app);
        await pressKey('ctrl+n');
        await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
        await newEditorShown(app);
        await typeText('typed at once');
        await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.trim() === 'typed at once', 'the keys in the new document');
      });
    }
  });
});
