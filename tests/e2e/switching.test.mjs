// Switching between open documents in the real window: a document shown
// again takes the editor kept for it, with its caret and undo history, and
// never at the cost of an edit or of a change another program made.
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { after, before, describe } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { answerQuestion, startDriver, stopDriver } from './harness.mjs';
import {
  openFromBrowser,
  pollFor,
  pressCtrl,
  shownText,
  sourceEditor,
  tabs,
  toolbarButton,
  typeAtEnd,
  windowForSuite,
  wysiwygEditor,
} from './editing.mjs';
import { elementSoon, expectSoon, turnAutoSaveOff } from './page.mjs';

before(startDriver);
after(stopDriver);

const home = {
  'alpha.md': '# Alpha\n\nFirst words',
  'beta.md': '# Beta\n',
  'gamma.md': '# Gamma\n\nOld text\n',
  'delta.md': '# Delta\n\nBase',
  // Taller than the window, so that its place in the scrolled view counts.
  'long.md': Array.from({ length: 300 }, (_, index) => `Line ${index}`).join('\n\n'),
};

const wysiwygLines = async (app) => {
  const text = await shownText(app, wysiwygEditor);
  return text === null ? null : text.split('\n').filter((line) => line.trim() !== '');
};

const tabOf = (app, name) =>
  elementSoon(app, By.xpath(`//main[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="${name}"]`));

// Clicks the tab of `name` and waits until it is the active one.
async function showTab(app, name) {
  await (await tabOf(app, name)).click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
}

// Notes the shown WYSIWYG editor as `label`, to recognise it later.
const noteEditor = (app, label) =>
  app.script(`window[arguments[1]] = document.querySelector(arguments[0])`, wysiwygEditor, `__e2eKept_${label}`);

const isNotedEditorShown = (app, label) =>
  app.script(`return document.querySelector(arguments[0]) === window[arguments[1]]`, wysiwygEditor, `__e2eKept_${label}`);

describe('switching between open documents', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'switching');

  pictured('a document shown again keeps its editor, caret and undo history', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'alpha.md');
    // One key before the switch and one after: on a loaded machine the keys
    // of a word can come apart enough to be undo steps of their own.
    await typeAtEnd(app, wysiwygEditor, '1');
    await expectSoon(() => wysiwygLines(app), ['Alpha', 'First words1'], 'the typed text');
    await noteEditor(app, 'alpha');
    await openFromBrowser(app, 'beta.md');
    await showTab(app, 'alpha.md');
    await pollFor(() => isNotedEditorShown(app, 'alpha'), (same) => same === true, 'the kept editor shown');
    assert.deepEqual(await wysiwygLines(app), ['Alpha', 'First words1']);
    // No click: the keys go to the caret the editor kept.
    await app.session.actions().sendKeys('2').perform();
    await expectSoon(() => wysiwygLines(app), ['Alpha', 'First words12'], 'typed at the kept caret');
    // Typing close in time may make one undo step of both; two steps undo
    // at least everything typed, the typing before the switch included,
    // which an editor built anew would hold as its loaded text.
    await pressCtrl(app, 'z');
    await pressCtrl(app, 'z');
    await expectSoon(() => wysiwygLines(app), ['Alpha', 'First words'], 'the typing before the switch undone');
    await pressCtrl(app, 'y');
    await pressCtrl(app, 'y');
    await expectSoon(() => wysiwygLines(app), ['Alpha', 'First words12'], 'redone');
    // Source mode and back, without an edit there: the same editor again.
    await (await toolbarButton(app, '切换到源码模式')).click();
    await pollFor(() => shownText(app, sourceEditor), (text) => text?.includes('First words12'), 'the source editor');
    await (await toolbarButton(app, '切换到可视化编辑')).click();
    await pollFor(() => isNotedEditorShown(app, 'alpha'), (same) => same === true, 'the kept editor shown after the mode switch');
    assert.deepEqual(await wysiwygLines(app), ['Alpha', 'First words12']);
  });

  pictured('a long document shown again keeps its place in the view, its caret and its undo history', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'long.md');
    const line = (index) => By.xpath(`//*[@data-shown-editor]//div[contains(@class, "editor")]/p[normalize-space(.)="Line ${index}"]`);
    await app.script(`arguments[0].scrollIntoView({ block: 'center' })`, await elementSoon(app, line(150)));
    await (await elementSoon(app, line(150))).click();
    await app.session.actions().sendKeys(Key.END, ' here').perform();
    await elementSoon(app, By.xpath(`//*[@data-shown-editor]//p[normalize-space(.)="Line 150 here"]`), 'the typed text');
    const scrolled = () => app.script(`return document.querySelector('[data-shown-editor]').scrollTop`);
    const place = await scrolled();
    assert.ok(place > 1000, `the view scrolled down to the middle (${place} px)`);
    await noteEditor(app, 'long');
    await showTab(app, 'beta.md');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.trim() === 'Beta', 'the other document shown');
    await showTab(app, 'long.md');
    await pollFor(() => isNotedEditorShown(app, 'long'), (same) => same === true, 'the kept editor shown');
    assert.equal(await scrolled(), place);
    // No click: the keys go to the caret the editor kept.
    await app.session.actions().sendKeys(' again').perform();
    const paragraph = (index) =>
      app.script(`return document.querySelector(arguments[0]).children[arguments[1]]?.textContent ?? null`, wysiwygEditor, index);
    await expectSoon(() => paragraph(150), 'Line 150 here again', 'typed at the kept caret');
    // On a loaded machine the keys of a word can come apart enough to be
    // undo steps of their own: undo until the typing before the switch is
    // gone too, which an editor built anew would hold as its loaded text.
    await pollFor(
      async () => {
        await pressCtrl(app, 'z');
        return paragraph(150);
      },
      (text) => text === 'Line 150',
      'the typing before and after the switch undone',
    );
    assert.equal(await scrolled(), place);
  });

  pictured('a document without edits shows what another program wrote while it was hidden', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'gamma.md');
    await openFromBrowser(app, 'beta.md');
    await writeFile(file('gamma.md'), '# Gamma\n\nNew text\n');
    await showTab(app, 'gamma.md');
    await expectSoon(() => wysiwygLines(app), ['Gamma', 'New text'], "the file's new text");
    assert.equal(await readFile(file('gamma.md'), 'utf8'), '# Gamma\n\nNew text\n');
  });

  pictured('an edit typed just before leaving is written and shown again with its editor', async () => {
    const { app } = shared;
    await openFromBrowser(app, 'delta.md');
    await typeAtEnd(app, wysiwygEditor, ' edited');
    await noteEditor(app, 'delta');
    await showTab(app, 'beta.md');
    await pollFor(() => readFile(file('delta.md'), 'utf8'), (text) => text === '# Delta\n\nBase edited', 'the edit written');
    await showTab(app, 'delta.md');
    await pollFor(() => isNotedEditorShown(app, 'delta'), (same) => same === true, 'the kept editor shown');
    assert.deepEqual(await wysiwygLines(app), ['Delta', 'Base edited']);
  });

  pictured('closing a hidden tab with an edit not on disk asks first', async () => {
    const { app } = shared;
    await turnAutoSaveOff(app);
    await showTab(app, 'delta.md');
    await typeAtEnd(app, wysiwygEditor, ' more');
    await showTab(app, 'beta.md');
    const closeDelta = () => app.script(`document.querySelector('button[aria-label="Close delta.md"]').click()`);
    await closeDelta();
    await answerQuestion('Escape');
    await showTab(app, 'delta.md');
    await expectSoon(() => wysiwygLines(app), ['Delta', 'Base edited more'], 'the edit kept with its tab');
    await showTab(app, 'beta.md');
    await closeDelta();
    await answerQuestion('alt+n');
    await pollFor(() => tabs(app), ({ labels }) => !labels.includes('delta.md'), 'the tab closed');
    assert.equal(await readFile(file('delta.md'), 'utf8'), '# Delta\n\nBase edited');
  });
});
