// The outline of headings in the real window: it lists a long document's
// headings, a click on one near the end brings that heading into view in the
// WYSIWYG editor and in source mode, and a heading typed shows up in it.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { startDriver, stopDriver } from './harness.mjs';
import { forgetShownEditor, newEditorShown, openFromBrowser, pollFor, sourceEditor, toolbarButton, typeAtEnd, windowForSuite } from './editing.mjs';
import { activityItem, elementSoon, framesDrawn } from './page.mjs';

before(startDriver);
after(stopDriver);

const sections = 150;
const lastHeading = 'Closing words';

// Short lines only, so that no line wraps; an early paragraph names the last
// heading, which must not be taken for it.
function longText() {
  const lines = ['# Field guide', '', `Read up to ${lastHeading} at the end.`, ''];
  for (let k = 1; k <= sections; k += 1) lines.push(`## Section ${k}`, '', `Notes of section ${k}.`, '');
  lines.push(`## ${lastHeading}`, '', 'The end.', '');
  return lines.join('\n');
}

const home = { 'guide.md': longText() };

// The outline's entries, top to bottom.
const outlineRows = (app) =>
  app.script(`return [...document.querySelectorAll('[data-testid="outline-panel"] button')].map((row) => row.textContent)`);

// Whether the first element matching `selector` whose text is `text` lies
// wholly inside the visible part of the pane that scrolls it.
const inView = (app, selector, text) =>
  app.script(
    `const element = [...document.querySelectorAll(arguments[0])].find((candidate) => candidate.textContent.trim() === arguments[1]);
     if (!element) return false;
     let pane = element.parentElement;
     while (pane && !/auto|scroll/.test(getComputedStyle(pane).overflowY)) pane = pane.parentElement;
     const shown = element.getBoundingClientRect();
     const visible = pane.getBoundingClientRect();
     return shown.height > 0 && shown.top >= visible.top && shown.bottom <= visible.bottom;`,
    selector,
    text,
  );

async function clickEntry(app, text) {
  const row = await elementSoon(app, By.xpath(`//*[@data-testid="outline-panel"]//button[normalize-space(.)="${text}"]`));
  await row.click();
}

describe('outline', () => {
  const { shared, pictured } = windowForSuite(home, 'outline');

  pictured('a click on an entry near the end brings its heading into view in the WYSIWYG editor', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'guide.md');
    await (await activityItem(app, '大纲')).click();
    const rows = await pollFor(() => outlineRows(app), (shown) => shown.length === sections + 2, 'the outline listed');
    assert.deepEqual([rows[0], rows[1], rows.at(-1)], ['Field guide', 'Section 1', lastHeading]);
    assert.equal(await inView(app, '[data-milkdown-root] h2', lastHeading), false, 'the last heading starts out of view');
    await clickEntry(app, lastHeading);
    await pollFor(() => inView(app, '[data-milkdown-root] h2', lastHeading), (shown) => shown, 'the last heading in view');
  });

  pictured('in source mode a click reaches a heading line not yet drawn, and a heading typed is listed', async () => {
    const { app } = shared;
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到源码模式')).click();
    await newEditorShown(app);
    // Back at the top, where the end of the text is not drawn. The editor
    // restores its place shortly after it is shown, so the pane is put back
    // until it stays.
    const lastLine = `## ${lastHeading}`;
    const atTop = async () => {
      await app.script(
        `let pane = document.querySelector('.cm-editor').parentElement;
         while (!/auto|scroll/.test(getComputedStyle(pane).overflowY)) pane = pane.parentElement;
         pane.scrollTop = 0;`,
      );
      await framesDrawn(app);
      const drawn = await app.script(`return [...document.querySelectorAll('.cm-line')].some((line) => line.textContent === arguments[0])`, lastLine);
      return !drawn && (await inView(app, '.cm-line', 'Read up to Closing words at the end.'));
    };
    await pollFor(atTop, (shown) => shown, 'the top of the text in view, its last heading line not drawn');
    await clickEntry(app, lastHeading);
    await pollFor(() => inView(app, '.cm-line', lastLine), (shown) => shown, 'the last heading line in view');

    await typeAtEnd(app, sourceEditor, Key.ENTER, '## Typed later');
    await pollFor(() => outlineRows(app), (shown) => shown.at(-1) === 'Typed later', 'the typed heading listed');
  });
});
