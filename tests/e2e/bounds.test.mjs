// Everything keeps to its own place in the real window: a document's HTML
// stays inside the preview, the active tab inside the tab strip, a name with
// a backslash inside its tab, the bars inside the smallest window beside the
// widest side panel, and a failure of the file browser reaches the user.
import assert from 'node:assert/strict';
import { after, before, describe } from 'node:test';
import { By, until } from 'selenium-webdriver';
import { LIMIT_MS, rightClick, startDriver, stopDriver } from './harness.mjs';
import {
  browserRow,
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pagePrompt,
  pollFor,
  preview,
  sourceEditor,
  statusText,
  tabs,
  toolbarButton,
  windowForSuite,
} from './editing.mjs';
import { byTestId, elementSoon, expectSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const tabNames = Array.from({ length: 12 }, (_, k) => `tab-${String(k + 1).padStart(2, '0')}-with-a-long-name.md`);

const home = {
  'cover.md': [
    '# Cover',
    '',
    '<div style="position:fixed;inset:0;z-index:99;background:rgba(200,0,0,.3)">covering</div>',
    '',
    'Text below.',
    '',
  ].join('\n'),
  'back\\slash.md': '# Back slash\n',
  'existing/kept.md': '# Kept\n',
  ...Object.fromEntries(tabNames.map((name) => [name, `# ${name}\n`])),
};

// Where the first element under the middle of each element of `selector`
// belongs: true when it is that element or inside it.
const ownsItsMiddle = (app, selector) =>
  app.script(
    `return [...document.querySelectorAll(arguments[0])].map((element) => {
       const { left, top, width, height } = element.getBoundingClientRect();
       const hit = document.elementFromPoint(left + width / 2, top + height / 2);
       return element.contains(hit);
     });`,
    selector,
  );

const toolbarButtons = '[data-testid="main-content"] > div:first-child > button';

// The active tab's edges and the strip's, in the window.
const activeTabPlace = (app) =>
  app.script(
    `const strip = document.querySelector('[role="tablist"]');
     const tab = strip.querySelector('[role="tab"][aria-selected="true"]');
     const [outer, inner] = [strip, tab].map((element) => element.getBoundingClientRect());
     return { label: tab.textContent, inside: inner.left >= outer.left - 0.5 && inner.right <= outer.right + 0.5 };`,
  );

// The lines that each text of the status bar takes (the distinct tops of its
// pieces: one text may be made of several text nodes) and whether they all
// lie in the bar inside the window.
const statusLines = (app) =>
  app.script(
    `const bar = document.querySelector('[data-testid="status-bar"]').getBoundingClientRect();
     const texts = ['save-status', 'stats-lines', 'stats-words', 'stats-encoding']
       .map((id) => document.getElementById(id))
       .concat([...document.querySelectorAll('[data-testid="status-bar"] button, [data-testid="status-bar"] span[title]')]);
     return texts.map((element) => {
       const range = document.createRange();
       range.selectNodeContents(element);
       const pieces = [...range.getClientRects()].filter((rect) => rect.width > 0);
       const lines = new Set(pieces.map((rect) => Math.round(rect.top)));
       const shown = pieces.every((rect) => rect.top >= bar.top && rect.bottom <= bar.bottom && rect.left >= 0 && rect.right <= window.innerWidth);
       return [element.id || element.textContent, lines.size, shown];
     });`,
  );

const toolbarInWindow = (app) =>
  app.script(
    `return [...document.querySelectorAll(arguments[0])].map((button) => {
       const rect = button.getBoundingClientRect();
       return [button.title, rect.left >= 0 && rect.right <= window.innerWidth && rect.bottom <= window.innerHeight];
     });`,
    toolbarButtons,
  );

const panelWidth = (app) => app.script(`return document.querySelector('.sidebar-content').getBoundingClientRect().width`);

// Drags the side panel's resizer to `x`, a position in the window, and waits
// until the panel has stopped moving (its width changes in a transition).
async function dragResizer(app, x) {
  const resizer = await elementSoon(app, By.css('[role="separator"]'));
  await app.session.actions().move({ origin: resizer }).press().move({ x, y: 300 }).release().perform();
  await pollFor(
    () => app.script(`return document.querySelector('[data-testid="sidebar"]').getAnimations({ subtree: true }).length`),
    (running) => running === 0,
    'the side panel still',
  );
}

describe('bounds in the window', () => {
  const { shared, pictured } = windowForSuite(home, 'bounds');

  pictured("a document's fixed element stays inside the preview: the editor and the toolbar keep the pointer", async () => {
    const { app } = shared;
    await openFromBrowser(app, 'cover.md');
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到源码模式')).click();
    await newEditorShown(app);
    await pollFor(() => app.script(`return document.querySelector(arguments[0])?.textContent ?? ''`, preview), (text) => text.includes('covering'), 'the cover rendered');
    assert.deepEqual(await ownsItsMiddle(app, sourceEditor), [true], 'the source editor owns its middle');
    const buttons = await ownsItsMiddle(app, toolbarButtons);
    assert.equal(buttons.length, 9);
    assert.deepEqual(buttons, buttons.map(() => true), 'each toolbar button owns its middle');
    // A click on the last line puts the caret into it.
    const lastLine = await elementSoon(app, By.xpath(`//*[contains(@class, "cm-line")][normalize-space(.)="Text below."]`));
    await lastLine.click();
    assert.equal(
      await app.script(
        `const line = arguments[0];
         return document.activeElement === line.closest('.cm-content') && line.contains(getSelection().anchorNode);`,
        lastLine,
      ),
      true,
      'the caret in the line clicked',
    );
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到可视化编辑')).click();
    await newEditorShown(app);
  });

  pictured('a file named with a backslash shows its whole name in its tab', async () => {
    const { app } = shared;
    const row = await app.session.wait(
      until.elementLocated(By.xpath(`//*[@data-testid="file-tree-entry"][normalize-space(.)="back\\slash.md"]`)),
      LIMIT_MS,
    );
    assert.equal(await row.getAttribute('data-path'), './back\\slash.md');
    await forgetShownEditor(app);
    await row.click();
    await expectSoon(async () => (await tabs(app)).active, 'back\\slash.md', 'the tab of back\\slash.md');
    await newEditorShown(app);
  });

  pictured('the active tab is scrolled into view as tabs open and when an earlier one becomes active', async (t) => {
    const { app } = shared;
    for (const name of tabNames) {
      await openFromBrowser(app, name);
      assert.deepEqual(await activeTabPlace(app), { label: name, inside: true }, `${name} in view`);
    }
    await t.test('the first tab, out of view to the left, comes back into view', async () => {
      assert.equal(
        await app.script(`return document.querySelector('[role="tablist"]').scrollLeft > 0`),
        true,
        'the strip scrolled away from its start',
      );
      await openFromBrowser(app, 'cover.md');
      await expectSoon(() => activeTabPlace(app), { label: 'cover.md', inside: true }, 'cover.md in view');
    });
  });

  pictured('a folder that exists already is refused with a toast naming the reason', async () => {
    const { app } = shared;
    await rightClick(await browserRow(app, 'cover.md'));
    await (await app.session.wait(until.elementLocated(byTestId('file-tree-menu-new-folder')), LIMIT_MS)).click();
    const prompt = await pagePrompt(app);
    await prompt.sendKeys('existing');
    await prompt.accept();
    const toast = await app.session.wait(until.elementLocated(byTestId('toast')), LIMIT_MS);
    assert.equal(await toast.getAttribute('data-toast-kind'), 'error');
    assert.match(await toast.getText(), /Path already exists: \.\/existing$/);
  });

  pictured('at 800×600 beside the widest side panel the toolbar lies in the window and each status text on one line', async (t) => {
    const { app } = shared;
    // A save message to measure as well.
    await openFromBrowser(app, tabNames[0]);
    await (await toolbarButton(app, '保存文件')).click();
    await pollFor(() => statusText(app, 'save-status'), (text) => text?.startsWith('已手动保存'), 'the save message');
    // It slides in; its place is measured once it has come to rest.
    await pollFor(
      () => app.script(`return document.getElementById('save-status').getAnimations().filter((a) => a.playState !== 'finished').length`),
      (running) => running === 0,
      'the save message still',
    );
    const checks = async () => {
      // The page hears of a new window size a moment after the window has it.
      await expectSoon(() => app.script('return [window.innerWidth, window.innerHeight]'), [800, 600], 'the page at 800×600');
      const buttons = await toolbarInWindow(app);
      assert.equal(buttons.length, 9);
      assert.deepEqual(buttons.filter(([, inside]) => !inside), [], 'toolbar buttons outside the window');
      assert.deepEqual(await ownsItsMiddle(app, toolbarButtons), buttons.map(() => true), 'each button owns its middle');
      const lines = await statusLines(app);
      assert.deepEqual(lines.filter(([, count, shown]) => count !== 1 || !shown), [], 'status texts not on one shown line');
    };
    await t.test('the panel widened in a large window, then the window made smallest', async () => {
      await dragResizer(app, 1000);
      await expectSoon(async () => (await app.script(`return JSON.parse(localStorage.getItem('norvane:store')).state.sidebarWidth`)), 480, 'the widest panel');
      await app.session.manage().window().setRect({ width: 800, height: 600 });
      await checks();
    });
    await t.test('the panel widened in the smallest window', async () => {
      await dragResizer(app, 200);
      const narrowest = await panelWidth(app);
      await dragResizer(app, 790);
      assert.ok((await panelWidth(app)) > narrowest, 'the panel widened');
      await checks();
    });
  });
});
