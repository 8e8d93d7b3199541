// Reading and pressing the interface as a user meets it: elements by their
// test ids and labels, the store's record in browser storage, and waiting
// for the page to show a given state.
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import path from 'node:path';
import { isDeepStrictEqual } from 'node:util';
import { By, Key } from 'selenium-webdriver';
import { poll } from './harness.mjs';

export const byTestId = (id) => By.css(`[data-testid="${id}"]`);

// The first element `locator` finds, once the page shows one. Every lookup
// after an action goes through here: what an action brings in is drawn a
// frame or a command reply later, and later still on a loaded machine.
export function elementSoon(app, locator, what = `${locator}`) {
  return poll(async () => (await app.session.findElements(locator))[0], what);
}

// The "state" of the store's record in browser storage; null until the
// store has written it.
export async function storedState(app) {
  const text = await app.script('return localStorage.getItem("norvane:store")');
  return text === null ? null : JSON.parse(text).state;
}

// Polls `probe` until it answers a value deep-equal to `expected`; past the
// deadline the comparison fails with the last answer.
export async function expectSoon(probe, expected, what) {
  let last;
  await poll(async () => {
    last = await probe();
    return isDeepStrictEqual(last, expected) ? true : undefined;
  }, what).catch(() => assert.deepEqual(last, expected, what));
}

// Resolves once the page has drawn two more frames: input sent before has
// been handled and what it changed is on screen.
export function framesDrawn(app) {
  return app.session.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     requestAnimationFrame(() => requestAnimationFrame(() => done(true)));`,
  );
}

// A PNG of the window, base64-encoded as WebDriver gives it. The web view
// paints without composited layers, and then answers a screenshot with its
// next paint: a page that shows no change would never answer, so a repaint
// that changes no pixel is asked for until the picture comes.
export async function windowPicture(app) {
  let taken = false;
  const picture = app.session.takeScreenshot().finally(() => (taken = true));
  const repaint = `document.documentElement.style.outline = document.documentElement.style.outline ? '' : '1px solid transparent'`;
  while (!taken) {
    await app.script(repaint).catch(() => {});
    await Promise.race([picture.catch(() => {}), new Promise((resolve) => setTimeout(resolve, 100))]);
  }
  await app.script(`document.documentElement.style.outline = ''`).catch(() => {});
  return picture;
}

// An item of the activity bar by its label (its title and accessible name).
export function activityItem(app, label) {
  return elementSoon(app, By.css(`.activity-bar button[aria-label="${label}"]`));
}

// Turns auto save off in the settings dialog, as a user does, and waits
// until the store holds it.
export async function turnAutoSaveOff(app) {
  await (await activityItem(app, '设置')).click();
  await (await elementSoon(app, By.xpath('//button[normalize-space(.)="编辑"]'))).click();
  await (await elementSoon(app, By.css('[data-testid="auto-save"] [role="switch"]'))).click();
  await app.session.actions().sendKeys(Key.ESCAPE).perform();
  await expectSoon(async () => (await storedState(app))?.autoSave, false, 'auto save off');
}

// The item labels of the activity bar, top to bottom.
export function activityLabels(app) {
  return app.script(`return [...document.querySelectorAll('.activity-bar button')].map((item) => item.getAttribute('aria-label'))`);
}

// The shown zoom, the text between the status bar's zoom buttons.
export function shownZoom(app) {
  return app.script(`return document.querySelector('[data-testid="zoom-out"]').nextElementSibling.textContent`);
}

// How the root element carries the theme.
export function rootTheme(app) {
  return app.script(
    `const root = document.documentElement;
     return { dark: root.classList.contains('dark'), scheme: root.getAttribute('data-color-scheme') };`,
  );
}

// The texts the journal of unsaved texts holds in the data folder of the
// HOME `home`: its entries, not the temporary files it writes them through.
// An entry the program drops between the listing and the reading is gone.
export async function journaledTexts(home) {
  const folder = path.join(home, '.local/share/norvane/recovery');
  const names = (await readdir(folder).catch(() => [])).filter((name) => name.endsWith('.json'));
  const read = (name) =>
    readFile(path.join(folder, name), 'utf8').then(JSON.parse, (error) => (error.code === 'ENOENT' ? null : Promise.reject(error)));
  const entries = await Promise.all(names.map(read));
  return entries.filter((entry) => entry !== null).map(({ text }) => text);
}
