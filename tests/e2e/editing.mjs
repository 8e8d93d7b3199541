// The editors, the status bar and the file browser as a user meets them:
// reading what they show, clicking and typing into them, and keeping a
// picture of the window when a test fails.
import { mkdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { By, Key, until } from 'selenium-webdriver';
import { after, before, test } from 'node:test';
import { launch, LIMIT_MS, poll, pressKey, typeText } from './harness.mjs';
import { elementSoon, windowPicture } from './page.mjs';

// Written by every run, kept out of the repository with the rest of build/.
const screenshotFolder = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../build/e2e-screenshots');

// The shown WYSIWYG editor; the editors kept for other open documents stay
// hidden in the page.
export const wysiwygEditor = '[data-shown-editor] .milkdown .editor';
export const sourceEditor = '.cm-content';
export const preview = '.markdown-preview';

// The text of the element `selector` as shown (innerText), or null while it
// is not in the page.
export function shownText(app, selector) {
  return app.script(`return document.querySelector(arguments[0])?.innerText ?? null`, selector);
}

// The source editor's text, line by line as it draws them.
export function sourceLines(app) {
  return app.script(`return [...document.querySelectorAll('.cm-content .cm-line')].map((line) => line.textContent)`);
}

// The text of a status-bar element by its id ("save-status", "stats-encoding"...).
export function statusText(app, id) {
  return app.script(`return document.getElementById(arguments[0])?.textContent ?? null`, id);
}

// Polls until `probe` answers a value that `accepts`; answers that value.
export function pollFor(probe, accepts, what, ms) {
  return poll(async () => {
    const value = await probe();
    return accepts(value) ? value : undefined;
  }, what, ms);
}

export const toolbarButton = (app, title) => elementSoon(app, By.css(`button[title="${title}"]`));

// Presses Ctrl with `key` ("s", "z", "y", Key.END...).
export function pressCtrl(app, key) {
  return app.session.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

// Whether the caret is collapsed inside `selector` with no text after it;
// widgets the user cannot type into do not count.
function caretAtEnd(app, selector) {
  return app.script(
    `const root = document.querySelector(arguments[0]);
     const selection = getSelection();
     if (!root || !selection.isCollapsed || !root.contains(selection.focusNode)) return false;
     const after = document.createRange();
     after.setStart(selection.focusNode, selection.focusOffset);
     after.setEnd(root, root.childNodes.length);
     const rest = after.cloneContents();
     rest.querySelectorAll('[contenteditable="false"]').forEach((widget) => widget.remove());
     return rest.textContent.replace(/[\u200b\ufeff]/g, '') === '';`,
    selector,
  );
}

// Clicks into the editor's editable element, puts the caret at the end of
// the document and types `keys`. Ctrl+End is pressed until the caret is
// there: under load the click's own caret can land after the key.
export async function typeAtEnd(app, selector, ...keys) {
  await (await elementSoon(app, By.css(selector))).click();
  await poll(async () => {
    await pressCtrl(app, Key.END);
    return (await caretAtEnd(app, selector)) || undefined;
  }, `the caret at the end of ${selector}`);
  await app.session.actions().sendKeys(...keys).perform();
}

// As typeAtEnd, with the X server's key events (xdotool) for every key:
// Ctrl+End, then `text` typed.
export async function typeAtEndByKeyboard(app, selector, text) {
  await (await elementSoon(app, By.css(selector))).click();
  await poll(async () => {
    await pressKey('ctrl+End');
    return (await caretAtEnd(app, selector)) || undefined;
  }, `the caret at the end of ${selector}`);
  await typeText(text);
}

// A row of the file browser's folder view by the end of its path, once the
// browser lists it.
export function browserRow(app, name) {
  const row = By.css(`[data-testid="file-tree-entry"][data-path$="/${name}"]`);
  return app.session.wait(until.elementLocated(row), LIMIT_MS, `the row of ${name}`);
}

// The rows of the folder view as [kind, name] pairs, top to bottom; null
// while the folder view is not shown or still loading.
export function browserRows(app) {
  return app.script(
    `if (document.querySelector('[data-testid="file-tree-loading"]')) return null;
     const folder = document.querySelector('[data-testid="file-tree-folder"]');
     if (!folder) return null;
     return [...folder.querySelectorAll('[data-testid="file-tree-entry"]')]
       .map((row) => [row.dataset.kind, row.textContent]);`,
  );
}

// The labels of the tabs and the active one.
export function tabs(app) {
  return app.script(
    `const tabs = [...document.querySelectorAll('[data-testid="main-content"] [role="tab"]')];
     return {
       labels: tabs.map((tab) => tab.textContent),
       active: tabs.find((tab) => tab.getAttribute('aria-selected') === 'true')?.textContent ?? null,
     };`,
  );
}

// Opens the document `name` of the folder the browser shows with a click,
// and waits until it is the active tab and an editor created for it shows it
// (within `ms` for a long document).
export async function openFromBrowser(app, name, ms) {
  await forgetShownEditor(app);
  await (await browserRow(app, name)).click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
  await newEditorShown(app, ms);
}

// Notes the editor shown now, so that newEditorShown can tell its successor
// from it: every load and every mode switch shows another editor, a new one
// or one kept hidden for that document.
export function forgetShownEditor(app) {
  return app.script(`window.__e2eOldEditor = document.querySelector(arguments[0])`, `${wysiwygEditor}, ${sourceEditor}`);
}

// Waits until the editor noted by forgetShownEditor is no longer shown and
// another one is, its document loaded.
export function newEditorShown(app, ms) {
  const probe = `const editor = document.querySelector(arguments[0]);
    return editor !== null && editor !== window.__e2eOldEditor;`;
  return poll(async () => ((await app.script(probe, `${wysiwygEditor}, ${sourceEditor}`)) ? true : undefined), 'a new editor shown', ms);
}

// The prompt the page shows (window.prompt), once it is there.
export async function pagePrompt(app) {
  await app.session.wait(until.alertIsPresent(), LIMIT_MS);
  return app.session.switchTo().alert();
}

// Runs `body`; when it fails, a picture of the window is kept under
// build/e2e-screenshots as `name`.png before the failure goes on.
// One window for the tests of a suite: launched before them in a fresh HOME
// holding `home`, closed after them. `inHome` names a file of that HOME, and
// `pictured` declares a test whose failure keeps a picture of the window,
// named after `prefix` and the test.
export function windowForSuite(home, prefix) {
  const shared = { app: null };
  before(async () => {
    shared.app = await launch({ home });
    await shared.app.waitForAppRoot();
  });
  after(() => shared.app?.close());
  return {
    shared,
    inHome: (...pieces) => path.join(shared.app.home, ...pieces),
    pictured: (name, body) => test(name, (t) => picturedOnFailure(shared.app, `${prefix}-${name}`, () => body(t))),
  };
}

export async function picturedOnFailure(app, name, body) {
  try {
    return await body();
  } catch (error) {
    await mkdir(screenshotFolder, { recursive: true });
    const file = path.join(screenshotFolder, `${name.replace(/[^\w.-]+/g, '-')}.png`);
    await windowPicture(app)
      .then((png) => writeFile(file, Buffer.from(png, 'base64')))
      .then(() => console.log(`screenshot of the failure: ${file}`))
      .catch(() => {});
    throw error;
  }
}
