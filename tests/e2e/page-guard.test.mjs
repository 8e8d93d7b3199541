// What stands between the user's unsaved work and the page going away: the
// close guard the page answers, the native question it asks with.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { answerQuestion, launch, poll, startDriver, stopDriver } from './harness.mjs';

// Longer than any fixed limit a close could have put on the page's answer.
const USER_THINKS_MS = 6_000;

before(startDriver);
after(stopDriver);

async function started(t, options) {
  const app = await launch(options);
  t.after(() => app.close());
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
