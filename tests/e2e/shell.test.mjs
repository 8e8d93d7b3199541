// The desktop shell as a user meets it: the window, the served interface,
// the command bridge, the file named on the command line, navigation and
// closing. The clip endpoint has a file of its own (clip-endpoint.test.mjs).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { availableParallelism, tmpdir } from 'node:os';
import { createServer } from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { answerConfirmDialog, answerFileDialog, cancelFileDialog, fixtures, launchFor, norvaneBin, poll, startDriver, stopDriver } from './harness.mjs';
import { forgetShownEditor, newEditorShown, openFromBrowser, pollFor, preview, toolbarButton } from './editing.mjs';
import { byTestId, elementSoon } from './page.mjs';

const APP_URL = 'norvane://localhost/index.html';
const ASSET_ADDRESS = /^norvane:\/\/localhost\/assets\/[\w.-]+\.(js|css)$/;
const welcome = path.join(fixtures, 'welcome.md');
// Long enough for a navigation that the shell let through to replace the page.
const SETTLE_MS = 1_000;

before(startDriver);
after(stopDriver);


// A HOME whose default application for web, mail and phone links records
// every address in $HOME/opened-links.
const linkRecorderHome = {
  '.local/share/applications/record-link.desktop': [
    '[Desktop Entry]',
    'Type=Application',
    'Name=Record link',
    `Exec=/bin/sh ${path.join(fixtures, 'record-link.sh')} %u`,
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;',
    '',
  ].join('\n'),
  '.config/mimeapps.list': [
    '[Default Applications]',
    ...['http', 'https', 'mailto', 'tel'].map((scheme) => `x-scheme-handler/${scheme}=record-link.desktop`),
    '',
  ].join('\n'),
};

async function openedLinks(app) {
  const file = path.join(app.home, 'opened-links');
  return existsSync(file) ? (await readFile(file, 'utf8')).split('\n').filter(Boolean) : [];
}

test('the main window is titled Norvane, 1200×800, centred on the screen and focused', async (t) => {
  const app = await launchFor(t);
  assert.equal(await app.session.getTitle(), 'Norvane');
  assert.deepEqual(await app.script('return [window.innerWidth, window.innerHeight, document.hasFocus()]'), [1200, 800, true]);
  const screen = await app.script('return { width: screen.width, height: screen.height }');
  assert.deepEqual(await app.session.manage().window().getRect(), {
    x: (screen.width - 1200) / 2,
    y: (screen.height - 800) / 2,
    width: 1200,
    height: 800,
  });
});

test('the window resizes freely down to 800×600 and no further', async (t) => {
  const app = await launchFor(t);
  const cases = [
    { ask: { width: 500, height: 400 }, get: { width: 800, height: 600 } },
    { ask: { width: 640, height: 900 }, get: { width: 800, height: 900 } },
    { ask: { width: 1000, height: 480 }, get: { width: 1000, height: 600 } },
    { ask: { width: 1300, height: 900 }, get: { width: 1300, height: 900 } },
  ];
  for (const { ask, get } of cases) {
    await t.test(`asked for ${ask.width}×${ask.height}`, async () => {
      await app.session.manage().window().setRect(ask);
      const { width, height } = await app.session.manage().window().getRect();
      assert.deepEqual({ width, height }, get);
    });
  }
});

test('index.html is served from the app origin and its module script renders the interface', async (t) => {
  const app = await launchFor(t);
  assert.equal(await app.session.getCurrentUrl(), APP_URL);
  assert.equal(await app.waitForAppRoot(), true);
  const scripts = await app.script('return [...document.scripts].map((s) => ({ type: s.type, src: s.src }))');
  assert.ok(
    scripts.some(({ type, src }) => type === 'module' && ASSET_ADDRESS.test(src)),
    `a module script from the assets among ${JSON.stringify(scripts)}`,
  );
  // The page holds its loading placeholder, shown before any script has
  // run; the interface takes its place.
  const served = await app.session.executeAsyncScript(`const done = arguments[arguments.length - 1];
    fetch('/').then((answer) => answer.text()).then((text) => {
      const root = new DOMParser().parseFromString(text, 'text/html').getElementById('root');
      done({ text: root.textContent.trim(), spinner: root.querySelector('svg') !== null });
    });`);
  assert.deepEqual(served, { text: 'Norvane', spinner: true });
  assert.equal(await app.script(`return document.getElementById('root').querySelector('.loading')`), null);
  // The page sizes its pools of workers by the processors the program may
  // run on, which the shell tells it with the affinity counted (this test's,
  // which the program inherits), unlike the engine's own count.
  assert.equal(await app.script('return window.__norvaneProcessors'), availableParallelism());
  const sheets = await app.script('return [...document.styleSheets].map((s) => ({ href: s.href, rules: s.cssRules.length }))');
  assert.ok(
    sheets.some(({ href, rules }) => ASSET_ADDRESS.test(href ?? '') && rules > 0),
    `a stylesheet with rules from the assets among ${JSON.stringify(sheets)}`,
  );
  // The shell's extension, which gives memory back when the page asks, is
  // loaded from beside the executable into the page's web process.
  const maps = await Promise.all((await app.webProcesses()).map((pid) => readFile(`/proc/${pid}/maps`, 'utf8')));
  assert.ok(maps.some((text) => text.includes('/web-extensions/libnorvane_web_extension.so')), 'the web extension is loaded');
  // Asked, it answers once the release has run: a collection, or a deep
  // release (the engine's caches, its compiled code, then a collection, each
  // a step of its own), which a web process without the engine's handler
  // could not run.
  for (const deep of [false, true]) {
    const released = await app.script('return window.webkit.messageHandlers.norvaneMemory.postMessage(arguments[0])', deep);
    assert.equal(released, true, `the release ran as asked (deep: ${deep})`);
  }
  // The HTTP client library with the dozen it needs, and the ZIP library
  // with libcrypto, load on the first page fetch and the first book: the
  // start maps none of them.
  const ownMaps = (await readFile(`/proc/${app.pid()}/maps`, 'utf8')).split('\n');
  assert.deepEqual(ownMaps.filter((line) => /\/(libcurl|libzip|libcrypto)\.so/.test(line)), []);
});

test('page files are answered with their type, the app origin and no content-security policy', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  const script = await app.script(`return document.querySelector('script[type="module"]').src`);
  const stylesheet = await app.script(`return document.querySelector('link[rel="stylesheet"]').href`);
  const cases = [
    { address: 'norvane://localhost/', type: 'text/html', isIndex: true },
    { address: APP_URL, type: 'text/html', isIndex: true },
    { address: 'norvane://localhost/no/such/route', type: 'text/html', isIndex: true },
    { address: script, type: 'text/javascript', isIndex: false },
    { address: stylesheet, type: 'text/css', isIndex: false },
    { address: 'norvane://localhost/icon.svg', type: 'image/svg+xml', isIndex: false },
  ];
  for (const { address, type, isIndex } of cases) {
    await t.test(address, async () => {
      const answer = await app.session.executeAsyncScript(
        `const [address, index, done] = arguments;
         (async () => {
           const response = await fetch(address);
           const text = await response.text();
           const indexText = await (await fetch(index)).text();
           return {
             status: response.status,
             type: response.headers.get('content-type'),
             allowOrigin: response.headers.get('access-control-allow-origin'),
             policy: response.headers.get('content-security-policy'),
             isIndex: text === indexText,
           };
         })().then(done, (e) => done(String(e)));`,
        address,
        APP_URL,
      );
      assert.deepEqual(answer, { status: 200, type, allowOrigin: 'norvane://localhost', policy: null, isIndex });
    });
  }
});

test('commands answer through the bridge with their reply envelope', async (t) => {
  const app = await launchFor(t);
  const cases = [
    { cmd: 'ensure_search_index', args: {}, reply: { ok: true, value: null } },
    { cmd: 'nope', args: {}, reply: { ok: false, error: 'Command nope not found' } },
    {
      cmd: 'plugin:fs|write_file',
      args: { path: 'x', data: [] },
      reply: { ok: false, error: 'Command plugin:fs|write_file not allowed by ACL' },
    },
  ];
  for (const { cmd, args, reply } of cases) {
    await t.test(cmd, async () => assert.deepEqual(await app.call(cmd, args), reply));
  }
});

test('write_file then read_file carries a document to the disk and back', async (t) => {
  const app = await launchFor(t);
  const file = path.join(app.home, 'notes', '今日.md');
  const content = '# 标题\r\nsecond line ✓ 🙂\n\n';
  assert.deepEqual(await app.call('write_file', { path: file, content }), { ok: true, value: null });
  assert.equal(await readFile(file, 'utf8'), content);
  assert.deepEqual(await app.call('read_file', { path: file }), { ok: true, value: content });
});

test('confirm asks in the native dialog and answers a promise of the choice', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  for (const accept of [true, false]) {
    await t.test(accept ? 'Enter accepts' : 'Escape declines', async () => {
      const outcome = app.session.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const answer = window.confirm('Delete it?');
         if (!(answer instanceof Promise)) done({ returned: String(answer) });
         else answer.then((value) => done({ resolved: value }), (error) => done({ rejected: error }));`,
      );
      await answerConfirmDialog({ accept });
      assert.deepEqual(await outcome, { resolved: accept });
    });
  }
});

// The start-up lines of standard output, without their timestamps.
function startupLog(stdout) {
  return stdout
    .split('\n')
    .map((line) => /^\S+ +([A-Z]+) norvane_lib: ((?:启动参数|待打开文件|文件不存在): .*)$/.exec(line))
    .filter(Boolean)
    .map(([, level, message]) => `${level} ${message}`);
}

const argumentList = (args) => `[${[norvaneBin, ...args].map((arg) => JSON.stringify(arg)).join(', ')}]`;

const pendingCases = [
  { name: 'no argument', args: [], pending: () => null, log: () => [] },
  { name: 'an absolute file path', args: [welcome], pending: () => welcome, log: () => [`INFO 待打开文件: ${welcome}`] },
  {
    name: 'a file relative to the working folder',
    args: ['notes.md'],
    home: { 'notes.md': '# Notes\n' },
    pending: (home) => path.join(home, 'notes.md'),
    log: (home) => [`INFO 待打开文件: ${path.join(home, 'notes.md')}`],
  },
  { name: 'a folder', args: [fixtures], pending: () => fixtures, log: () => [`INFO 待打开文件: ${fixtures}`] },
  {
    name: 'a missing path',
    args: ['missing.md'],
    pending: () => null,
    log: (home) => [`WARN 文件不存在: ${path.join(home, 'missing.md')}`],
  },
  {
    name: 'two paths, of which only the first counts',
    args: [welcome, 'missing.md'],
    pending: () => welcome,
    log: () => [`INFO 待打开文件: ${welcome}`],
  },
];

// The interface asks for the pending file once when it starts and opens it
// as a tab, which the store then keeps; the core hands it out only once.
async function openTabs(app) {
  return poll(async () => {
    const stored = await app.script('return localStorage.getItem("norvane:store")');
    return stored === null ? undefined : JSON.parse(stored).state.openFiles;
  }, 'the store to be written');
}

for (const { name, args, home, pending, log } of pendingCases) {
  test(`the pending file, started with ${name}, is handed to the interface once`, async (t) => {
    const app = await launchFor(t, { args, home });
    const expected = pending(app.home);
    if (expected !== null) assert.deepEqual(await openTabs(app), [expected]);
    assert.deepEqual(await app.call('get_pending_open_file'), { ok: true, value: null });
    assert.deepEqual(startupLog(await app.stdout()), [`INFO 启动参数: ${argumentList(args)}`, ...log(app.home)]);
  });
}

// A pipe waits for a writer that never comes, and a folder holds no text:
// named as documents, each shows why it cannot be opened, and the window
// keeps answering.
test('a pipe or a folder named on the command line shows its error, not an empty document', async (t) => {
  const folder = await mkdtemp(path.join(tmpdir(), 'norvane-special-'));
  t.after(() => rm(folder, { recursive: true, force: true }));
  const pipe = path.join(folder, 'pipe.md');
  execFileSync('mkfifo', [pipe]);
  for (const [named, reason] of [
    [pipe, /Not a regular file/],
    [folder, /Is a directory/],
  ]) {
    await t.test(path.basename(named), async (t) => {
      const app = await launchFor(t, { args: [named] });
      await app.waitForAppRoot();
      const errorShown = `return document.querySelector('[data-testid="document-load-error"]')?.innerText ?? null`;
      const shown = await poll(async () => (await app.script(errorShown)) ?? undefined, 'the error shown');
      assert.match(shown, reason);
      assert.equal(await app.script(`return document.querySelector('[contenteditable="true"], .cm-content')`), null, 'no editor');
      assert.deepEqual(await app.call('path_exists', { path: named }), { ok: true, value: true }, 'the window answers');
    });
  }
});

test('a reload serves the interface again and keeps the pending file taken', async (t) => {
  const app = await launchFor(t, { args: [welcome] });
  assert.deepEqual(await openTabs(app), [welcome]);
  await app.script('window.beforeReload = true');
  await app.session.navigate().refresh();
  assert.equal(await app.waitForAppRoot(), true);
  assert.equal(await app.script('return window.beforeReload ?? null'), null, 'the page was loaded anew');
  assert.equal(await app.session.getCurrentUrl(), APP_URL);
  assert.deepEqual(await app.call('get_pending_open_file'), { ok: true, value: null });
  assert.deepEqual(await openTabs(app), [welcome], 'the tab comes back from storage, not twice');
});

test('the main frame stays on the app page when a script navigates, within the app origin too', async (t) => {
  const requests = [];
  const server = createServer((request, response) => {
    requests.push(request.url);
    response.end('<p id="away">away</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  t.after(() => new Promise((resolve) => server.close(resolve)));
  const app = await launchFor(t, { home: linkRecorderHome });

  const addresses = [
    `http://127.0.0.1:${server.address().port}/away.html`,
    'about:blank',
    'norvane://elsewhere/index.html',
    `${APP_URL}?again`,
    'norvane://localhost/home.md',
  ];
  for (const to of addresses) {
    await t.test(`${to} is ignored`, async () => {
      await app.waitForAppRoot();
      await app.script('window.beforeNavigation = true; location.href = arguments[0];', to);
      await sleep(SETTLE_MS);
      assert.equal(await app.session.getCurrentUrl(), APP_URL);
      assert.equal(await app.script('return window.beforeNavigation ?? false'), true);
    });
  }
  assert.deepEqual(requests, [], 'no request left the app');
  assert.deepEqual(await openedLinks(app), [], 'nothing was handed to another application');
});

test('links the user follows to the web, mail or phone open in the default application', async (t) => {
  const app = await launchFor(t, { home: linkRecorderHome });
  const cases = [
    { href: 'https://example.com/page?q=1', target: '_blank' },
    { href: 'http://example.com/plain', target: '' },
    { href: 'mailto:someone@example.com', target: '' },
    { href: 'tel:+15550100', target: '' },
  ];
  for (const [index, { href, target }] of cases.entries()) {
    await t.test(`${href}${target ? ` (target ${target})` : ''}`, async () => {
      const link = await app.script(
        `const [href, target] = arguments;
         const link = Object.assign(document.createElement('a'), { href, target, textContent: href });
         link.style.cssText = 'position: fixed; top: 0; left: 0; font-size: 40px; z-index: 2147483647';
         document.body.append(link);
         return link;`,
        href,
        target,
      );
      await app.script('window.beforeClick = true');
      await link.click();
      const opened = await poll(async () => {
        const lines = await openedLinks(app);
        return lines.length > index ? lines : undefined;
      }, `${href} handed to the default application`);
      assert.equal(opened[index], href);
      assert.equal(await app.session.getCurrentUrl(), APP_URL);
      assert.equal(await app.script('return window.beforeClick ?? false'), true, 'the page was not replaced');
      await app.script('arguments[0].remove()', link);
    });
  }
  assert.deepEqual(
    await openedLinks(app),
    cases.map(({ href }) => href),
    'each link opened once',
  );
});

test('closing the window ends norvane with exit status 0', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  await app.session.close();
  assert.equal(await app.exitStatus(), 0);
});

test('closing the window waits for the page to finish its work first', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  const target = path.join(app.home, 'written-before-close.txt');
  // The page's work outlives the close request by a moment, as a save does.
  await app.script(
    `const target = arguments[0];
     window.__norvaneBeforeClose = async () => {
       await new Promise((resolve) => setTimeout(resolve, 300));
       await window.webkit.messageHandlers.norvane.postMessage({ cmd: 'write_file', payload: JSON.stringify({ path: target, content: 'kept' }) });
     };`,
    target,
  );
  await app.session.close();
  assert.equal(await app.exitStatus(), 0);
  assert.equal(await readFile(target, 'utf8'), 'kept');
});

test('the file dialogs answer what the user picks, and null when cancelled', async (t) => {
  const app = await launchFor(t);
  await app.waitForAppRoot();
  const document = path.join(fixtures, 'welcome.md');
  const saved = path.join(app.home, 'chosen.md');
  const cases = [
    { command: 'open', options: { multiple: false }, answer: () => answerFileDialog(document), expected: document },
    { command: 'open', options: { directory: true, multiple: false }, answer: () => answerFileDialog(fixtures, { folder: true }), expected: fixtures },
    { command: 'save', options: { defaultPath: 'draft.md' }, answer: () => answerFileDialog(saved), expected: saved },
    { command: 'save', options: { defaultPath: 'draft.md' }, answer: cancelFileDialog, expected: null },
  ];
  for (const { command, options, answer, expected } of cases) {
    const reply = app.session.executeAsyncScript(
      `const [cmd, options, done] = arguments;
       window.webkit.messageHandlers.norvane.postMessage({ cmd, payload: JSON.stringify({ options }) }).then(done, (e) => done(String(e)));`,
      `plugin:dialog|${command}`,
      options,
    );
    await answer();
    assert.deepEqual(JSON.parse(await reply), { ok: true, value: expected }, `${command} ${JSON.stringify(options)}`);
  }
});

// WebKit lets the script context of a message go ten seconds after its last
// use: a folder chooser kept open longer is answered after that.
const CONTEXT_IDLE_MS = 11_000;

test('a folder chooser cancelled after a while, then a document with a diagram, formulas and a table in source mode: the program lives on and answers', async (t) => {
  const showcase = [
    '# Showcase',
    '',
    '```mermaid',
    'graph LR',
    '  Draft-->Review-->Done',
    '```',
    '',
    'Inline $a^2+b^2=c^2$ here.',
    '',
    '$$',
    '\\sum_{k=1}^{n} k = \\frac{n(n+1)}{2}',
    '$$',
    '',
    '| Name | Count |',
    '| --- | --- |',
    '| apples | 3 |',
    '| pears | 5 |',
    '',
  ].join('\n');
  const app = await launchFor(t, { home: { 'showcase.md': showcase } });
  await app.waitForAppRoot();

  await (await elementSoon(app, byTestId('file-tree-open-folder'))).click();
  await sleep(CONTEXT_IDLE_MS);
  await cancelFileDialog();

  await openFromBrowser(app, 'showcase.md');
  await forgetShownEditor(app);
  await (await toolbarButton(app, '切换到源码模式')).click();
  await newEditorShown(app);
  await pollFor(
    () =>
      app.script(
        `const page = document.querySelector(arguments[0]);
         return page && {
           diagrams: page.querySelectorAll('.mermaid-container > svg').length,
           formulas: page.querySelectorAll('.katex').length,
           cells: page.querySelectorAll('td').length,
         };`,
        preview,
      ),
    (found) => found?.diagrams === 1 && found.formulas >= 2 && found.cells === 4,
    'the diagram, the formulas and the table rendered',
  );
  // The crash came about four seconds after the switch.
  await sleep(6_000);

  assert.deepEqual(await app.call('path_exists', { path: path.join(app.home, 'showcase.md') }), { ok: true, value: true });
  // A command that runs on a worker answers through the main loop too.
  const listed = await app.call('list_directory_recursive', { path: app.home });
  assert.ok(listed.ok && listed.value.some((entry) => entry.name === 'showcase.md'), JSON.stringify(listed).slice(0, 300));
  assert.equal(await app.script('return window.webkit.messageHandlers.norvaneMemory.postMessage(false)'), true);
});
