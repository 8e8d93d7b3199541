// The command palette in the real window: its shortcut opens it over a
// document, typing filters its commands, and its table-of-contents command
// puts the table into the document that is then saved.
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { pressKey, startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  pressCtrl,
  shownText,
  sourceEditor,
  sourceLines,
  statusText,
  toolbarButton,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const home = {
  'wysiwyg.md': 'Intro\n\n# Alpha\n\n## Beta\n\nText\n',
  'source.md': '---\ntitle: Notes\n---\n# One\n\n### Three\n\nBody\n',
};

const palette = By.css('[data-testid="command-palette"]');

// The ids of the commands the palette shows, top to bottom; null while closed.
const shownCommands = (app) =>
  app.script(
    `const panel = document.querySelector('[data-testid="command-palette"]');
     return panel ? [...panel.querySelectorAll('[role="option"]')].map((row) => row.dataset.commandId) : null;`,
  );

function pressPaletteShortcut(app) {
  return app.session.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('p').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
}

// Opens the palette with its shortcut (pressed wherever the focus is), types `query` once the query has the
// focus and waits until exactly `expected` are shown. The query has it as the palette shows: the panel
// itself, which takes no text, never holds it while a key could come.
async function filterPalette(app, query, expected) {
  await pressPaletteShortcut(app);
  await elementSoon(app, palette);
  await pollFor(() => app.script(`return document.activeElement?.matches('[data-testid="command-palette"] input') ?? false`), (focused) => focused, 'the query focused');
  await app.session.actions().sendKeys(query).perform();
  await pollFor(() => shownCommands(app), (ids) => JSON.stringify(ids) === JSON.stringify(expected), `${expected} shown for "${query}"`);
}

const paletteClosed = (app) => pollFor(() => shownCommands(app), (ids) => ids === null, 'the palette closed');

async function switchMode(app, title) {
  await forgetShownEditor(app);
  await (await toolbarButton(app, title)).click();
  await newEditorShown(app);
}

const nonEmpty = (lines) => lines.filter((line) => line.trim() !== '');

describe('command palette', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'palette');

  pictured('the shortcut opens it, typing filters, Escape closes it', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'source.md');
    await filterPalette(app, 'front', ['edit-frontmatter', 'remove-frontmatter']);
    await app.session.actions().sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE).perform();
    await pollFor(() => shownCommands(app), (ids) => ids?.length === 13, 'all thirteen shown again');
    await app.session.actions().sendKeys('zzz', Key.ARROW_DOWN, Key.ENTER).perform();
    await pollFor(() => shownCommands(app), (ids) => ids?.length === 0, 'nothing shown for zzz');
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await paletteClosed(app);
  });

  pictured('a table of contents inserted in the WYSIWYG editor is one undo step, shows in source mode and is saved', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'wysiwyg.md');
    await (await elementSoon(app, By.css(wysiwygEditor))).click();
    const before = await shownText(app, wysiwygEditor);
    await filterPalette(app, '目录', ['insert-toc']);
    await app.session.actions().sendKeys(Key.ENTER).perform();
    await paletteClosed(app);
    const tableShown = (shown) => (text) => (text?.includes('目录') ?? false) === shown;
    await pollFor(() => shownText(app, wysiwygEditor), tableShown(true), 'the table in the editor');
    // The keys go through the X server to the editor, which has the focus
    // back from the palette.
    await pressKey('ctrl+z');
    await pollFor(() => shownText(app, wysiwygEditor), tableShown(false), 'the table undone');
    assert.equal(await shownText(app, wysiwygEditor), before);
    await pressKey('ctrl+y');
    await pollFor(() => shownText(app, wysiwygEditor), tableShown(true), 'the table back');
    // The next test works in source mode too.
    await switchMode(app, '切换到源码模式');
    const table = ['## 目录', '- [Alpha](#alpha)', '  - [Beta](#beta)'];
    await pollFor(
      () => sourceLines(app),
      (lines) => JSON.stringify(nonEmpty(lines)) === JSON.stringify(['Intro', ...table, '# Alpha', '## Beta', 'Text']),
      'the table between the introduction and the first heading',
    );
    await pressCtrl(app, 's');
    await pollFor(() => statusText(app, 'save-status'), (text) => text?.startsWith('已手动保存') ?? false, 'saved');
    const saved = await readFile(file('wysiwyg.md'), 'utf8');
    assert.match(saved, /^Intro\n\n## 目录\n\n- \[Alpha\]\(#alpha\)\n {2}- \[Beta\]\(#beta\)\n\n# Alpha\n/);
  });

  pictured('in source mode the table goes after the front matter and is saved', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'source.md');
    await (await elementSoon(app, By.css(sourceEditor))).click();
    await filterPalette(app, '目录', ['insert-toc']);
    await app.session.actions().sendKeys(Key.ENTER).perform();
    await paletteClosed(app);
    const expected = ['---', 'title: Notes', '---', '## 目录', '- [One](#one)', '    - [Three](#three)', '# One', '### Three', 'Body'];
    await pollFor(() => sourceLines(app), (lines) => JSON.stringify(nonEmpty(lines)) === JSON.stringify(expected), 'the table after the front matter');
    await pressCtrl(app, 's');
    await pollFor(
      () => readFile(file('source.md'), 'utf8'),
      (text) => text === '---\ntitle: Notes\n---\n## 目录\n\n- [One](#one)\n    - [Three](#three)\n\n# One\n\n### Three\n\nBody\n',
      'the table saved',
    );
    await switchMode(app, '切换到可视化编辑');
  });
});
