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

// Every paragraph wraps over several rows of the source editor.
const wrappedSections = 300;
const wrappedTarget = 'Heading 250';
function wrappedText() {
  const paragraph = (k) => `Paragraph ${k} ${'runs on and on across the page '.repeat(25)}`;
  const lines = [];
  for (let k = 1; k <= wrappedSections; k += 1) lines.push(`## Heading ${k}`, '', paragraph(k), '');
  return lines.join('\n');
}

const home = { 'guide.md': longText(), 'wrapped.md': wrappedText() };

// Scrolls the outline page by page, as a user reads it, and answers the
// entries met, top to bottom: the outline draws only the rows near its
// viewport. With \`stopAt\`, stops on the page that shows that entry.
const readOutline = (app, stopAt = null) =>
  app.session.executeAsyncScript(
    `const [stopAt, done] = arguments;
     const first = document.querySelector('[data-testid="outline-panel"] [data-row]');
     if (!first) return done({ rows: [], found: false });
     const list = first.parentElement;
     const scroller = list.parentElement;
     const rowHeight = first.offsetHeight;
     const count = Math.round(list.offsetHeight / rowHeight);
     const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
     // The rows of a page are drawn a render after the scroll: until the
     // row at its bottom edge is there.
     const pageDrawn = async () => {
       const bottom = Math.min(count - 1, Math.floor((scroller.scrollTop + scroller.clientHeight - 1) / rowHeight));
       for (let tries = 0; tries < 100 && !list.querySelector('[data-row="' + bottom + '"]'); tries += 1) await frame();
     };
     const rows = new Map();
     (async () => {
       for (let top = 0; ; top += scroller.clientHeight) {
         scroller.scrollTop = top;
         await pageDrawn();
         const drawn = [...list.querySelectorAll('[data-row]')];
         for (const row of drawn) rows.set(Number(row.dataset.row), row.textContent);
         if (drawn.some((row) => row.textContent === stopAt)) return done({ rows: [], found: true });
         if (top + scroller.clientHeight >= list.offsetHeight) break;
       }
       done({ rows: [...rows].sort(([a], [b]) => a - b).map(([, text]) => text), found: false });
     })();`,
    stopAt,
  );

// The outline's entries, top to bottom.
const outlineRows = async (app) => (await readOutline(app)).rows;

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

// Puts the source pane back at the top, where `topLine` is in view and
// `farLine` is not drawn. The editor restores its place shortly after it is
// shown, so the pane is put back until it stays.
async function sourceAtTop(app, topLine, farLine) {
  const atTop = async () => {
    await app.script(
      `let pane = document.querySelector('.cm-editor').parentElement;
       while (!/auto|scroll/.test(getComputedStyle(pane).overflowY)) pane = pane.parentElement;
       pane.scrollTop = 0;`,
    );
    await framesDrawn(app);
    const drawn = await app.script(`return [...document.querySelectorAll('.cm-line')].some((line) => line.textContent === arguments[0])`, farLine);
    return !drawn && (await inView(app, '.cm-line', topLine));
  };
  await pollFor(atTop, (shown) => shown, `the top of the text in view, ${farLine} not drawn`);
}

async function clickEntry(app, text) {
  assert.equal((await readOutline(app, text)).found, true, `the entry ${text} listed`);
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
    const lastLine = `## ${lastHeading}`;
    await sourceAtTop(app, 'Read up to Closing words at the end.', lastLine);
    await clickEntry(app, lastHeading);
    await pollFor(() => inView(app, '.cm-line', lastLine), (shown) => shown, 'the last heading line in view');

    await typeAtEnd(app, sourceEditor, Key.ENTER, '## Typed later');
    await pollFor(() => outlineRows(app), (shown) => shown.at(-1) === 'Typed later', 'the typed heading listed');
  });

  pictured('in source mode a click reaches its heading through lines that wrap', async () => {
    const { app } = shared;
    await (await activityItem(app, '文件')).click();
    await openFromBrowser(app, 'wrapped.md');
    await (await activityItem(app, '大纲')).click();
    await pollFor(() => outlineRows(app), (shown) => shown[0] === 'Heading 1', 'the outline of the wrapped text');
    const targetLine = `## ${wrappedTarget}`;
    await sourceAtTop(app, '## Heading 1', targetLine);
    await clickEntry(app, wrappedTarget);
    await pollFor(() => inView(app, '.cm-line', targetLine), (shown) => shown, 'the heading line in view');
  });
});
