// Quick open and the template manager in the real window: the shortcut
// lists the files below the current folder, typing finds one in a nested
// folder and Enter opens it; a template is created, edited, saved, opened
// as a document and deleted, its file on disk following each step.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { startDriver, stopDriver } from './harness.mjs';
import {
  forgetShownEditor,
  newEditorShown,
  openFromBrowser,
  pollFor,
  pressCtrl,
  shownText,
  tabs,
  typeAtEnd,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { byTestId, elementSoon } from './page.mjs';

before(startDriver);
after(stopDriver);

const home = {
  'top.md': '# Top\n\nTyped here\n',
  'notes/plan.md': '# Plan\n',
  'notes/deep/er/nested-target.md': '# Nested target\n\nFound by its name.\n',
  'notes/.hidden-target.md': 'never offered\n',
};

// The names and folder lines quick open shows, top to bottom; null while it
// is closed or still listing.
const shownResults = (app) =>
  app.script(
    `const layer = document.querySelector('[data-testid="quick-open"]');
     if (!layer || layer.textContent.includes('Loading...')) return null;
     return [...layer.querySelectorAll('[data-testid="quick-open-item"]')].map((item) => item.innerText.split('\\n').slice(0, 2));`,
  );

const inputFocused = (app) => app.script(`return document.activeElement?.dataset.testid === 'quick-open-input'`);
const quickOpenShown = (app) => app.script(`return document.querySelector('[data-testid="quick-open"]') !== null`);

// Presses the shortcut until quick open shows: the shell mounts its overlays
// only once all their modules have loaded, and a press before that is lost.
async function openQuickOpen(app, key = 'p') {
  for (let attempt = 0; ; attempt++) {
    await pressCtrl(app, key);
    try {
      return await pollFor(() => quickOpenShown(app), (shown) => shown, 'quick open shown', 2_000);
    } catch (error) {
      if (attempt === 10) throw error;
    }
  }
}

async function openTemplateManager(app) {
  await app.session.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys('p').keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();
  await (await elementSoon(app, By.css('[data-command-id="manage-templates"]'), 'the palette entry')).click();
  await elementSoon(app, byTestId('template-manager'), 'the template manager');
}

const buttonNamed = (app, text) => elementSoon(app, By.xpath(`//button[normalize-space()="${text}"]`), `the button ${text}`);
const templateRows = (app) =>
  app.script(`return [...document.querySelectorAll('[data-testid="template-row"]')].map((row) => row.textContent)`);
const textAreaValue = (app) => app.script(`return document.querySelector('[data-testid="template-text"]')?.value ?? null`);

describe('quick open', () => {
  const { shared, inHome, pictured } = windowForSuite(home, 'quickopen');

  pictured('Ctrl+P lists the files below the folder; typing finds a nested one and Enter opens it', async () => {
    const { app } = shared;
    await openQuickOpen(app);
    await pollFor(() => inputFocused(app), (focused) => focused, 'the field focused');
    await pollFor(() => shownResults(app), (results) => results !== null && results.length > 0, 'the files listed');

    await app.session.actions().sendKeys('target').perform();
    const targets = await pollFor(() => shownResults(app), (results) => results?.[0]?.[0] === 'nested-target.md', 'the nested file first');
    assert.ok(!targets.some(([name]) => name === '.hidden-target.md'), 'a name that begins with "." is never offered');
    assert.equal(targets[0][1], './notes/deep/er');
    await app.session.actions().sendKeys(...Array(6).fill(Key.BACK_SPACE), 'nestarg').perform();
    await pollFor(() => shownResults(app), (results) => results?.[0]?.[0] === 'nested-target.md', 'found by scattered letters');
    await forgetShownEditor(app);
    await app.session.actions().sendKeys(Key.ENTER).perform();
    await pollFor(() => quickOpenShown(app), (shown) => !shown, 'quick open closed');
    await pollFor(() => tabs(app), ({ active }) => active === 'nested-target.md', 'the nested file active');
    await newEditorShown(app);
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Found by its name.'), 'its text shown');
  });

  pictured('Ctrl+E opens it too; Escape and a click beside the panel close it', async () => {
    const { app } = shared;
    await openQuickOpen(app, 'e');
    await pollFor(() => inputFocused(app), (focused) => focused, 'the field focused');
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await pollFor(() => quickOpenShown(app), (shown) => !shown, 'closed by Escape');
    await pressCtrl(app, 'p');
    await elementSoon(app, byTestId('quick-open'), 'quick open');
    // The window's top left corner lies on the dimmed layer, above the panel.
    await app.session.actions().move({ origin: 'viewport', x: 5, y: 5 }).click().perform();
    await pollFor(() => quickOpenShown(app), (shown) => !shown, 'closed by a click beside the panel');
  });

  pictured('keys typed into the open settings and template dialogs never reach the document; after quick open the next key does', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'top.md');
    await typeAtEnd(app, wysiwygEditor, ' one');
    const shown = await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Typed here one'), 'the typing shown');
    const dialogs = [
      ['settings', () => app.script(`window.dispatchEvent(new CustomEvent('open-settings'))`), By.xpath('//*[@role="dialog"][.//h2[normalize-space()="编辑器设置"]]')],
      ['template manager', () => app.script(`window.dispatchEvent(new CustomEvent('templates:open'))`), byTestId('template-manager')],
    ];
    for (const [name, open, locator] of dialogs) {
      await open();
      await elementSoon(app, locator, name);
      await app.session.actions().sendKeys('KEYS-BEHIND-DIALOG', Key.BACK_SPACE, Key.BACK_SPACE, Key.ENTER).perform();
      await pressCtrl(app, 'z');
      await app.session.actions().sendKeys(Key.ESCAPE).perform();
      await pollFor(async () => (await app.session.findElements(locator)).length, (n) => n === 0, `the ${name} closed`);
      assert.equal(await shownText(app, wysiwygEditor), shown, `nothing typed into the ${name} reached the document`);
    }
    await openQuickOpen(app, 'e');
    await pollFor(() => inputFocused(app), (focused) => focused, 'the field focused');
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await pollFor(() => quickOpenShown(app), (shown) => !shown, 'quick open closed');
    await app.session.actions().sendKeys(' two').perform();
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Typed here one two'), 'the next keys at the caret');
  });

  pictured('a template is created, edited, saved, opened and deleted, and its file follows', async () => {
    const { app } = shared;
    const file = inHome('Templates', 'Daily.md');
    await openTemplateManager(app);
    await elementSoon(app, By.xpath('//*[normalize-space()="暂无模板"]'), 'the empty list');

    await (await buttonNamed(app, '新建模板')).click();
    await app.session.actions().sendKeys('Daily', Key.ENTER).perform();
    await pollFor(() => templateRows(app), (rows) => rows.length === 1 && rows[0] === 'Daily', 'Daily listed');
    assert.equal(await readFile(file, 'utf8'), '---\ntags: [template]\n---\n\n# {{title}}\n\n');

    const textArea = await elementSoon(app, byTestId('template-text'), 'the template text');
    await textArea.click();
    await pressCtrl(app, Key.END);
    await app.session.actions().sendKeys('Written on ').perform();
    await (await buttonNamed(app, '插入变量')).click();
    await (await elementSoon(app, By.xpath('//code[text()="{{date}}"]'), 'the variable {{date}}')).click();
    await app.session.actions().sendKeys('.').perform();
    const edited = '---\ntags: [template]\n---\n\n# {{title}}\n\nWritten on {{date}}.';
    await pollFor(() => textAreaValue(app), (value) => value === edited, 'the variable inserted at the caret');
    await (await buttonNamed(app, '保存')).click();
    await pollFor(() => readFile(file, 'utf8'), (content) => content === edited, 'the file saved');

    await forgetShownEditor(app);
    await (await buttonNamed(app, '在编辑器中打开')).click();
    await pollFor(() => tabs(app), ({ active }) => active === 'Daily.md', 'the template open as a document');
    await newEditorShown(app);
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('Written on {{date}}.'), 'its placeholders unexpanded');

    await openTemplateManager(app);
    const row = await pollFor(
      () => app.session.findElements(byTestId('template-row')),
      (rows) => rows.length === 1,
      'Daily listed again',
    );
    await app.session.actions().move({ origin: row[0] }).perform();
    await (await row[0].findElement(By.css('button[title="删除模板"]'))).click();
    await elementSoon(app, byTestId('template-delete-layer'), 'the delete confirmation');
    await (await buttonNamed(app, '删除')).click();
    await pollFor(() => templateRows(app), (rows) => rows.length === 0, 'Daily gone from the list');
    assert.equal(existsSync(file), false);
    await pollFor(() => tabs(app), ({ labels }) => !labels.includes('Daily.md'), 'its tab closed');
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await pollFor(
      () => app.script(`return document.querySelector('[data-testid="template-manager"]') !== null`),
      (shown) => !shown,
      'the manager closed',
    );
    assert.equal(existsSync(file), false, 'nothing wrote the template back');
  });
});
