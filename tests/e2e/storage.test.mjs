// Settings whose storage went wrong between two runs: a record too large for
// the storage quota, and a storage file that cannot be read. The window still
// opens documents, keeps later changes, and tells the user what was lost.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import { startDriver, stopDriver } from './harness.mjs';
import { openFromBrowser, pollFor, shownText, windowForSuite, wysiwygEditor } from './editing.mjs';
import { byTestId, elementSoon, expectSoon, shownZoom, storedState } from './page.mjs';

before(startDriver);
after(stopDriver);

// Where the web engine keeps the page's browser storage: one SQLite file,
// each value a UTF-16 text.
const storageFile = (home) => path.join(home, '.local/share/norvane/localstorage/norvane_localhost_0.localstorage');

function sqlite(database, statement) {
  return new Promise((resolve, reject) => {
    const child = spawn('sqlite3', [database, statement], { stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    child.once('error', reject);
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`sqlite3 failed (${code}): ${stderr}`))));
  });
}

// Puts `text` under `key` straight into the storage file, past the engine's
// quota, as an older version or a broken write could leave it.
async function plantRecord(home, key, text) {
  const value = path.join(home, '..', 'planted-value');
  await writeFile(value, Buffer.from(text, 'utf16le'));
  await sqlite(storageFile(home), `INSERT OR REPLACE INTO ItemTable VALUES ('${key}', readfile('${value}'))`);
  await rm(value);
}

const toastText = (app) => shownText(app, '[data-testid="toast"]');

const zoomIn = async (app) => (await elementSoon(app, byTestId('zoom-in'))).click();

describe('stored settings that went wrong between two runs', () => {
  const { shared, pictured } = windowForSuite({ 'a.md': '# Alpha\n\nFirst words.\n' }, 'storage');

  pictured('a record of 10 MB: documents open, a zoom change survives a restart, and the user is told', async () => {
    const { app } = shared;
    await zoomIn(app);
    await expectSoon(async () => (await storedState(app))?.zoom, 110, 'the zoom stored');
    const record = { state: { ...(await storedState(app)), dailyNotesTemplate: 'x'.repeat(10_000_000) }, version: 1 };
    await app.relaunch({ meanwhile: () => plantRecord(app.home, 'norvane:store', JSON.stringify(record)) });
    await app.waitForAppRoot();

    await pollFor(() => toastText(app), (text) => text?.includes('保存的设置中有一项过大，已恢复为默认值。'), 'the notice');
    await expectSoon(async () => (await storedState(app))?.dailyNotesTemplate.length < 1000, true, 'the record written small');
    assert.equal(await shownZoom(app), '110%');
    await openFromBrowser(app, 'a.md');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('First words.'), 'the document shown');
    await zoomIn(app);
    await expectSoon(async () => (await storedState(app))?.zoom, 120, 'the new zoom stored');

    await app.relaunch();
    await app.waitForAppRoot();
    await expectSoon(() => shownZoom(app), '120%', 'the zoom after the restart');
    await pollFor(() => shownText(app, wysiwygEditor), (text) => text?.includes('First words.'), 'the document shown again');
  });

  pictured('a storage file that became a folder: the next start says the settings could not be read', async () => {
    const { app } = shared;
    const breakStorage = async () => {
      const file = storageFile(app.home);
      for (const suffix of ['', '-wal', '-shm']) await rm(file + suffix, { force: true });
      await mkdir(file);
    };
    await app.relaunch({ meanwhile: breakStorage });
    await app.waitForAppRoot();
    await pollFor(() => toastText(app), (text) => text?.includes('之前保存的设置无法读取，已改用默认设置。'), 'the notice');
    assert.equal(await shownZoom(app), '100%');
  });
});
