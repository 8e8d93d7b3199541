// What stands between the user's unsaved work and the page going away: the
// close guard the page answers, the native question it asks with, links and
// reloads that would take the page elsewhere, the web view's own menu, and
// recovery from a lost web process.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { By } from 'selenium-webdriver';
import { forgetShownEditor, newEditorShown, preview, sourceEditor, sourceLines, typeAtEnd, wysiwygEditor } from './editing.mjs';
import {
  answerQuestion,
  cancelFileDialog,
  launchFor,
  LIMIT_MS,
  poll,
  popupMenuShown,
  pressKey,
  rightClick,
  startDriver,
  stopDriver,
} from './harness.mjs';
import { elementSoon } from './page.mjs';

const APP_URL = 'norvane://localhost/index.html';
// Longer than any fixed limit a close could have put on the page's answer.
const USER_THINKS_MS = 6_000;
// Long enough for a navigation that the shell let through to replace the page.
const SETTLE_MS = 1_000;

before(startDriver);
after(stopDriver);

async function started(t, options) {
  const app = await launchFor(t, options);
  await app.waitForAppRoot();
  return app;
}

const asked = (app) => app.script('return window.closeAsked ?? 0');

// Sets the page's close hook from a function's source; it counts its calls
// and keeps its last answer.
async function setBeforeClose(app, hookSource) {
  await app.script(
    `const hook = (${hookSource});
     window.__norvaneBeforeClose = async () => {
       window.closeAsked = (window.closeAsked ?? 0) + 1;
       delete window.closeAnswer;
       window.closeAnswer = await hook();
       return window.closeAnswer;
     };`,
  );
}

async function closeFromPage(app) {
  const before = await asked(app);
  await app.script('setTimeout(() => window.close(), 0)');
  await poll(async () => ((await asked(app)) > before ? true : undefined), 'the page asked to close');
}

// Once the page has answered, a command round trip shows the shell has
// taken the answer and kept the window.
async function assertStillOpen(app) {
  await poll(async () => ((await app.script("return 'closeAnswer' in window")) ? true : undefined), 'the page answering');
  assert.deepEqual(await app.call('ensure_search_index'), { ok: true, value: null });
  assert.equal(await app.script('return window.marker'), true, 'the window stays with its page');
}

test('the page decides whether the window closes, and a hung page does not keep it', async (t) => {
  const app = await started(t);
  await app.script('window.marker = true');

  await setBeforeClose(app, 'async () => false');
  await closeFromPage(app);
  await assertStillOpen(app);

  // The page asks the user, who takes their time and then cancels.
  await setBeforeClose(
    app,
    `async () => {
       const reply = await window.webkit.messageHandlers.norvane.postMessage({
         cmd: 'plugin:dialog|message',
         payload: JSON.stringify({ message: 'Close anyway?', buttons: ['_Close', '_Stay'] }),
       });
       return JSON.parse(reply).value === 0;
     }`,
  );
  await closeFromPage(app);
  await sleep(USER_THINKS_MS);
  await answerQuestion('Escape');
  await assertStillOpen(app);

  // A page stuck in its hook can no longer be asked; the window goes all the same.
  await setBeforeClose(app, 'async () => { for (;;) {} }');
  await app.script('setTimeout(() => window.close(), 0)');
  assert.equal(await app.exitStatus(), 0);
});

test('a native question answers the index of the button pressed, or null when dismissed', async (t) => {
  const app = await started(t);
  const buttons = ['保存(_S)', '不保存(_N)', '取消(_C)'];
  const cases = [
    { key: 'alt+n', buttons, value: 1 },
    { key: 'alt+c', buttons, value: 2 },
    { key: 'Return', buttons, value: 0 },
    { key: 'Escape', buttons, value: null },
    { key: 'alt+r', buttons: ['_Overwrite', '_Reload'], value: 1 },
  ];
  for (const { key, buttons, value } of cases) {
    await t.test(`${key} over ${buttons.join(' ')}`, async () => {
      const reply = app.call('plugin:dialog|message', { message: '保存更改?', buttons });
      await answerQuestion(key);
      assert.deepEqual(await reply, { ok: true, value });
    });
  }
});

const modeToggle = (app) => elementSoon(app, By.css('button[title="切换到源码模式"], button[title="切换到可视化编辑"]'));

async function switchMode(app) {
  await forgetShownEditor(app);
  await (await modeToggle(app)).click();
  await newEditorShown(app);
}

// The page is the one the test started with, showing what it showed.
async function assertPageKept(app, what) {
  assert.equal(await app.session.getCurrentUrl(), APP_URL, what);
  assert.equal(await app.script('return window.marker ?? false'), true, `${what}: the page was not replaced`);
}

test('links in the preview and the editor never take the page elsewhere', async (t) => {
  const filler = Array.from({ length: 60 }, (_, k) => `Line ${k} of the filler.`).join('\n\n');
  const links = `# Links\n\n[go](home.md) and [part](#part)\n\n${filler}\n\n<h2 id="part">Part</h2>\n\n${filler}\n`;
  const app = await started(t, { args: ['links.md'], home: { 'links.md': links, 'home.md': '# Home\n' } });
  await poll(async () => ((await app.script('return document.querySelector(arguments[0])?.innerText.includes("Links")', wysiwygEditor)) ? true : undefined), 'the document shown');
  await app.script('window.marker = true');

  await switchMode(app);
  await typeAtEnd(app, sourceEditor, 'typed');
  const previewLink = (href) => elementSoon(app, By.css(`${preview} a[href="${href}"]`));
  await (await previewLink('home.md')).click();
  await sleep(SETTLE_MS);
  await assertPageKept(app, 'a relative link in the preview');
  assert.equal(await (await modeToggle(app)).getAttribute('aria-pressed'), 'true', 'source mode still on');
  assert.equal((await sourceLines(app)).at(-1), 'typed', 'the typed edit still there');

  await (await previewLink('#part')).click();
  await poll(async () => {
    const offset = await app.script(
      `const heading = document.querySelector(arguments[0] + ' h2');
       return heading.getBoundingClientRect().top - heading.closest('.overflow-y-auto').getBoundingClientRect().top;`,
      preview,
    );
    return Math.abs(offset) < 40 ? true : undefined;
  }, 'the preview scrolled to the heading');
  await assertPageKept(app, 'a fragment link in the preview');

  await switchMode(app);
  await (await elementSoon(app, By.css(`${wysiwygEditor} a[href="home.md"]`))).click();
  await sleep(SETTLE_MS);
  await assertPageKept(app, 'a relative link in the WYSIWYG editor');
});

test('the right-click menu offers editing actions over the editor and nothing elsewhere', async (t) => {
  const app = await started(t, { args: ['menu.md'], home: { 'menu.md': '# Menu\n\nSome text.\n' } });
  const paragraph = await app.session.wait(async () => (await app.session.findElements(By.css(`${wysiwygEditor} p`)))[0], LIMIT_MS);
  await app.script('window.marker = true');

  await rightClick(paragraph);
  await poll(async () => ((await popupMenuShown()) ? true : undefined), 'the editing menu over the editor');
  // "r" would choose Reload, had the menu offered it.
  await pressKey('r');
  await pressKey('Escape');
  await poll(async () => ((await popupMenuShown()) ? undefined : true), 'the menu closed');

  // Over the status bar the web view would offer only Back, Forward, Stop and Reload.
  await rightClick(await elementSoon(app, By.id('stats-lines')));
  await sleep(SETTLE_MS);
  assert.equal(await popupMenuShown(), false, 'no menu over the status bar');
  await assertPageKept(app, 'after the menus');
});

test('a reload the shell did not start waits for the page to let go', async (t) => {
  const app = await started(t);
  await app.script('window.marker = true');
  await setBeforeClose(app, 'async () => false');

  // The refresh that is refused never ends its page load.
  await app.session.manage().setTimeouts({ pageLoad: SETTLE_MS });
  await app.session.navigate().refresh().catch(() => {});
  await app.session.manage().setTimeouts({ pageLoad: LIMIT_MS });
  assert.equal(await asked(app), 1);
  await assertStillOpen(app);
  await app.script('setTimeout(() => location.reload(), 0)');
  await poll(async () => ((await asked(app)) === 2 ? true : undefined), 'the page asked again');
  await assertStillOpen(app);

  await setBeforeClose(app, 'async () => true');
  await app.session.navigate().refresh();
  await app.waitForAppRoot();
  assert.equal(await app.script('return window.marker ?? false'), false, 'the page was loaded anew');
  assert.equal(await app.session.getCurrentUrl(), APP_URL);
});

test('a web process that dies is replaced at once, and the page says what happened once', async (t) => {
  const app = await started(t);
  await app.script('window.marker = true');
  const [lost, ...others] = await app.webProcesses();
  assert.deepEqual(others, [], 'one web process');
  process.kill(lost, 'SIGKILL');
  await poll(async () => ((await app.webProcesses()).some((id) => id !== lost) ? true : undefined), 'a new web process');
  // WebDriver ends its session with the process it drove.
  await app.reattach();
  await app.waitForAppRoot();
  const toast = () => app.script(`return document.querySelector('[data-testid="toast"]')?.textContent ?? null`);
  assert.equal(await poll(async () => (await toast()) ?? undefined, 'the toast'), '页面进程意外崩溃，界面已重新载入。最后片刻输入的文字可能已经丢失。');
  assert.equal(await app.script('return window.marker ?? false'), false, 'the page was loaded anew');
  assert.equal(await app.session.getCurrentUrl(), APP_URL, 'the note taken out of the address');

  await app.session.navigate().refresh();
  await app.waitForAppRoot();
  await sleep(SETTLE_MS);
  assert.equal(await toast(), null, 'a reload tells nothing again');
});

test('a dialog closed after its page was lost answers nothing, and the program goes on', async (t) => {
  const app = await started(t);
  await app.script(`window.webkit.messageHandlers.norvane.postMessage({ cmd: 'plugin:dialog|open', payload: JSON.stringify({ options: { directory: true } }) })`);
  const [lost] = await app.webProcesses();
  process.kill(lost, 'SIGKILL');
  await poll(async () => ((await app.webProcesses()).some((id) => id !== lost) ? true : undefined), 'a new web process');
  await app.reattach();
  await app.waitForAppRoot();
  await app.script('window.marker = true');
  await cancelFileDialog();
  assert.deepEqual(await app.call('ensure_search_index'), { ok: true, value: null });
  assert.equal(await app.script('return window.marker'), true, 'the new page stays');
});
