// One program per home folder: a later start hands its file to the window
// already running and ends, however many come at once; and a start whose
// data folder cannot hold the lock or the socket still opens its window and
// says what it could not use.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFile, readdir, readlink, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { answerQuestion, launchFor, poll, startAgain, startDriver, startTogether, stopDriver } from './harness.mjs';
import { pollFor, shownText, tabs, windowForSuite } from './editing.mjs';

before(startDriver);
after(stopDriver);

const names = ['f1.md', 'f2.md', 'f3.md', 'f4.md', 'f5.md'];
const home = Object.fromEntries(names.map((name) => [name, `# ${name}\n`]));
const handedOver = /Norvane is already running; it was handed this start's file/;
const toastText = (app) => shownText(app, '[data-testid="toast"]');

// The abstract name the process `pid` listens on ("@" left off), found by
// its sockets' inodes in the system's table of local sockets.
async function abstractNameOf(pid) {
  const links = await Promise.all((await readdir(`/proc/${pid}/fd`)).map((fd) => readlink(`/proc/${pid}/fd/${fd}`).catch(() => '')));
  const inodes = new Set(links.map((link) => /^socket:\[(\d+)\]$/.exec(link)?.[1]).filter(Boolean));
  const table = (await readFile('/proc/net/unix', 'utf8')).split('\n').slice(1);
  const row = table.map((line) => line.trim().split(/\s+/)).find((fields) => inodes.has(fields[6]) && fields[7]?.startsWith('@'));
  return row?.[7].slice(1);
}

// Listens on the abstract name `name` as user nobody, as any other user of
// the machine may; `heard` is what reached it.
async function listenAsNobody(name) {
  const script = `
import socket, sys
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind('\\0' + sys.argv[1])
server.listen(16)
print('listening', flush=True)
while True:
    connection, _ = server.accept()
    while (data := connection.recv(65536)):
        print('heard', repr(data), flush=True)
    connection.close()
`;
  const child = spawn('/usr/bin/python3', ['-c', script, name], { cwd: '/', uid: 65534, gid: 65534, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const exited = new Promise((resolve) => child.once('exit', resolve));
  await poll(async () => (output.includes('listening') || child.exitCode !== null ? true : undefined), 'the other user listening');
  assert.match(output, /listening/, output);
  return { heard: () => output.split('\n').filter((line) => line.startsWith('heard')), stop: () => (child.kill(), exited) };
}

describe('later starts on the same home folder', () => {
  const { shared, inHome: file, pictured } = windowForSuite(home, 'instance');

  pictured('five at once each open their file, and say so only once it was taken', async () => {
    const { app } = shared;
    const starts = await Promise.all(names.map((name) => startAgain(app.home, [file(name)], 60_000)));
    for (const { status, output } of starts) {
      assert.equal(status, 0, output);
      assert.match(output, handedOver);
    }
    await pollFor(() => tabs(app), ({ labels }) => names.every((name) => labels.includes(name)), 'all five files open');
  });

  pictured('one whose file does not exist says it handed nothing over, and nothing opens', async () => {
    const { app } = shared;
    const before = (await tabs(app)).labels;
    const { status, output } = await startAgain(app.home, [file('missing.md')]);
    assert.equal(status, 1, output);
    assert.match(output, /this start's file was not handed over/);
    assert.doesNotMatch(output, handedOver);
    // Files open in the order they were handed over: once a later one is
    // open, the missing one would have been too.
    await writeFile(file('f6.md'), '# f6\n');
    const { status: next, output: nextOutput } = await startAgain(app.home, [file('f6.md')]);
    assert.equal(next, 0, nextOutput);
    await pollFor(() => tabs(app), ({ labels }) => labels.includes('f6.md'), 'the next file open');
    assert.deepEqual((await tabs(app)).labels, [...before, 'f6.md']);
  });
});

// While the window closes it takes no file: one taken then would go with
// the window. The start waits, and reaches the window once it stays. On a
// loaded machine the close comes before the first paint's modules are in:
// the page's window.close() cuts their loads, and the shell must outlive
// the parts that did not load to open the file.
test('a start made while the window asks before closing waits, and opens its file once the window stays', async (t) => {
  const app = await launchFor(t, { home: { 'late.md': '# Late\n' } });
  await app.waitForAppRoot();
  await app.script(
    `window.__norvaneBeforeClose = async () => {
       const reply = await window.webkit.messageHandlers.norvane.postMessage({
         cmd: 'plugin:dialog|message',
         payload: JSON.stringify({ message: 'Close anyway?', buttons: ['_Close', '_Stay'] }),
       });
       return JSON.parse(reply).value === 0;
     }`,
  );
  await app.script('setTimeout(() => window.close())');
  // The start is made once the question shows: the window is closing then.
  let later;
  await answerQuestion('Escape', {
    whenShown: async () => {
      later = startAgain(app.home, [path.join(app.home, 'late.md')], 60_000);
      // Long enough for a window that took it to open it.
      await sleep(2_000);
      assert.ok(!(await tabs(app)).labels.includes('late.md'), 'nothing opened while the window was closing');
    },
  });
  const { status, output } = await later;
  assert.equal(status, 0, output);
  assert.match(output, handedOver);
  await pollFor(() => tabs(app), ({ labels }) => labels.includes('late.md'), 'the file open in the window that stayed');
});

test('two starts at the same instant on a fresh home open both files', async (t) => {
  const { app, others } = await startTogether([['a.md'], ['b.md']], { home: { 'a.md': '# A\n', 'b.md': '# B\n' } });
  t.after(() => app.close());
  assert.equal(others.length, 1);
  assert.equal(others[0].status, 0, others[0].output);
  assert.match(others[0].output, handedOver);
  await pollFor(() => tabs(app), ({ labels }) => labels.includes('a.md') && labels.includes('b.md'), 'both files open');
});

test('a file where the data folder should be: the window opens and says it cannot use the folder', async (t) => {
  const app = await launchFor(t, { home: { '.local/share/norvane': 'not a folder' } });
  await app.waitForAppRoot();
  const folder = path.join(app.home, '.local/share/norvane');
  await pollFor(
    () => toastText(app),
    (text) => text === `无法使用数据文件夹 ${folder}：it is not a folder。设置和打开的标签可能不会保留，再次启动会另开一个窗口。`,
    'the data folder named with its reason',
  );
});

// The data folder's path is then too long for a socket file's name.
test('a HOME of 120 bytes: the window opens, and a later start still reaches it', async (t) => {
  const app = await launchFor(t, { home: { 'late.md': '# Late\n' }, homeBytes: 120 });
  assert.equal(Buffer.byteLength(app.home), 120);
  await app.waitForAppRoot();
  const { status, output } = await startAgain(app.home, [path.join(app.home, 'late.md')]);
  assert.equal(status, 0, output);
  assert.match(output, handedOver);
  await pollFor(() => tabs(app), ({ labels }) => labels.includes('late.md'), 'the handed file open');
  assert.equal(await toastText(app), null, 'nothing said to be unusable');
});

// An abstract name no program of this user's holds is anyone's to take.
// Another user takes the one the last window listened on, before the next
// start: that window still hears later starts, and the other user hears
// none of them.
test('a second start while another user holds the abstract name opens its file', async (t) => {
  if (process.getuid() !== 0) return t.skip('needs root to listen as another user');
  const app = await launchFor(t, { home: { 'late.md': '# Late\n' }, homeBytes: 120 });
  await app.waitForAppRoot();
  const name = await abstractNameOf(app.pid());
  assert.ok(name, 'the window listens on an abstract name');
  let other;
  await app.relaunch({
    meanwhile: async () => {
      other = await listenAsNobody(name);
      t.after(() => other.stop());
    },
  });
  await app.waitForAppRoot();
  const { status, output } = await startAgain(app.home, [path.join(app.home, 'late.md')], 60_000);
  assert.equal(status, 0, output);
  assert.match(output, handedOver);
  await pollFor(() => tabs(app), ({ labels }) => labels.includes('late.md'), 'the handed file open');
  assert.equal(await toastText(app), null, 'nothing said to be unusable');
  assert.deepEqual(other.heard(), []);
});
