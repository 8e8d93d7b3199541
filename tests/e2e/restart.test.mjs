// What a restart keeps: settings chosen in the window come back when norvane
// starts again in the same HOME, and the settings that older versions kept
// under keys of their own are taken over once.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { By, Key } from 'selenium-webdriver';
import { launch, startDriver, stopDriver } from './harness.mjs';
import { activityItem, activityLabels, byTestId, elementSoon, expectSoon, rootTheme, shownZoom, storedState } from './page.mjs';

const migratedMarker = 'norvane:store:migrated';
const englishActivityBar = ['Files', 'Outline', 'Search', 'Theme', 'Settings', 'About'];

before(startDriver);
after(stopDriver);

// The stored record's values of the fields named in `fields`.
async function storedFields(app, fields) {
  const state = await storedState(app);
  return Object.fromEntries(Object.keys(fields).map((name) => [name, state?.[name]]));
}

// Sets `entries` ([key, text] pairs) in browser storage and removes `removed`.
function plantStorage(app, entries, removed = []) {
  return app.script(
    `const [entries, removed] = arguments;
     for (const [key, text] of entries) localStorage.setItem(key, text);
     for (const key of removed) localStorage.removeItem(key);`,
    entries,
    removed,
  );
}

function storageItems(app, keys) {
  return app.script(`return arguments[0].map((key) => localStorage.getItem(key))`, keys);
}

describe('a restart in the same HOME', () => {
  const oldDocument = 'old.md';
  let app;
  before(async () => {
    app = await launch({ home: { [oldDocument]: '# Old\n' } });
    await app.waitForAppRoot();
  });
  after(() => app?.close());

  test('brings back the theme, the zoom and the language chosen in the window', async (t) => {
    // The language comes last: the other choices are found by their Chinese labels.
    const settings = [
      {
        name: 'the theme, chosen in the theme picker',
        choose: async () => {
          await (await activityItem(app, '主题')).click();
          await (await elementSoon(app, By.xpath('//div[contains(@class, "theme-picker-popup")]//button[normalize-space(.)="暗黑"]'))).click();
          await (await activityItem(app, '主题')).click();
        },
        stored: { activeTheme: 'dark' },
        shown: () => rootTheme(app),
        expected: { dark: true, scheme: 'dark' },
      },
      {
        name: 'the zoom, set in the status bar',
        choose: async () => (await elementSoon(app, byTestId('zoom-in'))).click(),
        stored: { zoom: 110 },
        shown: () => shownZoom(app),
        expected: '110%',
      },
      {
        name: 'the language, chosen in the settings dialog',
        choose: async () => {
          await (await activityItem(app, '设置')).click();
          await (await elementSoon(app, byTestId('locale-en'))).click();
          await app.session.actions().sendKeys(Key.ESCAPE).perform();
        },
        stored: { locale: 'en' },
        shown: async () => ({
          activityBar: await activityLabels(app),
          lines: await app.script(`return document.getElementById('stats-lines').textContent`),
        }),
        expected: { activityBar: englishActivityBar, lines: '0 lines' },
      },
    ];
    for (const { name, choose, stored, shown, expected } of settings) {
      assert.notDeepEqual(await shown(), expected, `${name}: not shown before it is chosen`);
      await choose();
      await expectSoon(() => storedFields(app, stored), stored, `${name}: stored`);
    }
    assert.equal(await app.relaunch(), 0, 'closing the window ends norvane normally');
    await app.waitForAppRoot();
    for (const { name, stored, shown, expected } of settings) {
      await t.test(name, async () => {
        await expectSoon(shown, expected, 'shown after the restart');
        assert.deepEqual(await storedFields(app, stored), stored);
      });
    }
    await t.test('the settings dialog shows the stored language as chosen', async () => {
      await (await activityItem(app, 'Settings')).click();
      const english = await elementSoon(app, byTestId('locale-en'));
      assert.equal(await english.getAttribute('aria-pressed'), 'true');
      await app.session.actions().sendKeys(Key.ESCAPE).perform();
    });
  });

  test('takes over the older keys found beside the record, removes them and sets the marker', async (t) => {
    const oldPath = path.join(app.home, oldDocument);
    const legacy = [
      { key: 'norvane-zoom', text: '130', field: 'zoom', value: 130 },
      { key: 'norvane-active-theme', text: 'rose', field: 'activeTheme', value: 'rose' },
      { key: 'norvane-sidebar-width', text: '300px', field: 'sidebarWidth', value: 300 },
      { key: 'norvane-editor-line-height', text: '1.5', field: 'editorLineHeight', value: 1.5 },
      { key: 'norvane-open-files', text: JSON.stringify([oldPath]), field: 'openFiles', value: [oldPath] },
      { key: 'norvane-active-file', text: '', field: 'activeFile', value: null },
    ];
    const keys = legacy.map(({ key }) => key);
    // Storage as an older version left it: its own keys, and no marker.
    await plantStorage(
      app,
      legacy.map(({ key, text }) => [key, text]),
      [migratedMarker],
    );
    await app.relaunch();
    await app.waitForAppRoot();
    for (const { key, text, field, value } of legacy) {
      await t.test(`${key} "${text}" becomes ${field} ${JSON.stringify(value)}`, async () => {
        assert.deepEqual(await storedFields(app, { [field]: value }), { [field]: value });
      });
    }
    await t.test('the older keys are gone and the marker is set', async () => {
      assert.deepEqual(await storageItems(app, [...keys, migratedMarker]), [...keys.map(() => null), '1']);
    });
    await t.test('the record keeps its other fields', async () => {
      assert.deepEqual(await storedFields(app, { locale: 'en' }), { locale: 'en' });
    });
    await t.test('the window starts with the values taken over', async () => {
      const shown = async () => ({
        zoom: await shownZoom(app),
        theme: await rootTheme(app),
        sidebarWidth: (await (await elementSoon(app, byTestId('sidebar'))).getRect()).width,
        tabs: await app.script(
          `return [...document.querySelectorAll('[data-testid="main-content"] [role="tab"]')]
             .map((tab) => [tab.textContent, tab.getAttribute('aria-selected')])`,
        ),
        activityBar: await activityLabels(app),
      });
      await expectSoon(
        shown,
        {
          zoom: '130%',
          theme: { dark: false, scheme: 'rose' },
          sidebarWidth: 48 + 300,
          tabs: [[oldDocument, 'false']],
          activityBar: englishActivityBar,
        },
        'the window',
      );
    });
  });

  test('leaves older keys alone once the marker is set', async () => {
    await plantStorage(app, [['norvane-zoom', '150']]);
    await app.relaunch();
    await app.waitForAppRoot();
    assert.deepEqual(await storageItems(app, ['norvane-zoom', migratedMarker]), ['150', '1']);
    assert.deepEqual(await storedFields(app, { zoom: 130 }), { zoom: 130 });
    assert.equal(await shownZoom(app), '130%');
  });
});
