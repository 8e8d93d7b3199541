// The memory the program holds, against a bare WebKitGTK window showing a
// one-line page, measured side by side on one X display: the proportional
// set size (PSS) summed over each one's processes (the UI process and its
// web and network processes), 8 s after start with a fresh HOME. Then, in
// one window driven through WebDriver: what opening the 1 MB benchmark
// document in the WYSIWYG editor adds, and how much of it closing the tab
// gives back 10 s later.
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { browserRow, pollFor } from '../../tests/e2e/editing.mjs';
import { driverDisplay, launch, norvaneBin, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { benchmarkDocument, lastLine } from '../largeDocument.mjs';

const SETTLE_MS = 8_000;
const AFTER_CLOSE_MS = 10_000;
const IDLE_TARGET = 1.1;
const GIVEN_BACK_TARGET = 0.8;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mb = (kilobytes) => `${(kilobytes / 1024).toFixed(1)} MB`;

// PSS in kB of each live process whose process group is `group`, by name.
async function groupProcesses(group) {
  const processes = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, 'utf8').catch(() => '');
    const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
    const [state, , pgrp] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    if (Number(pgrp) !== group || state === 'Z') continue;
    const rollup = await readFile(`/proc/${entry}/smaps_rollup`, 'utf8').catch(() => '');
    processes.push({ name, pss: Number(/^Pss:\s+(\d+)/m.exec(rollup)?.[1] ?? 0) });
  }
  return processes;
}

const total = (processes) => processes.reduce((sum, { pss }) => sum + pss, 0);
const groupPss = async (group) => total(await groupProcesses(group));
const breakdown = (processes) => processes.map(({ name, pss }) => `${name} ${mb(pss)}`).join(', ');

// Starts `binary` in its own process group with a fresh HOME on the
// driver's display, waits for it to settle and answers its PSS.
async function idlePss(binary) {
  const home = await mkdtemp(path.join(tmpdir(), 'norvane-memory-'));
  const env = { ...process.env, HOME: home, DISPLAY: driverDisplay(), NORVANE_LOG: 'off' };
  for (const name of ['WAYLAND_DISPLAY', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'NORVANE_WEBDRIVER']) delete env[name];
  const child = spawn(binary, [], { cwd: home, env, detached: true, stdio: 'ignore' });
  try {
    await sleep(SETTLE_MS);
    return await groupProcesses(child.pid);
  } finally {
    process.kill(-child.pid, 'SIGKILL');
    await sleep(500);
    await rm(home, { recursive: true, force: true });
  }
}

async function documentCost() {
  const app = await launch({ home: { 'large.md': benchmarkDocument(), 'small.md': '# Small\n' } });
  try {
    await app.waitForAppRoot();
    await sleep(SETTLE_MS);
    const group = app.pid();
    const before = await groupPss(group);
    await (await browserRow(app, 'large.md')).click();
    await pollFor(
      () => app.script(`return document.querySelector('.milkdown .editor')?.lastElementChild?.textContent ?? ''`),
      (text) => text.includes(lastLine),
      'the large document in the WYSIWYG editor',
      60_000,
    );
    await sleep(2_000);
    const open = await groupPss(group);
    await (await app.session.findElement(By.css('button[aria-label="Close large.md"]'))).click();
    await sleep(AFTER_CLOSE_MS);
    const closed = await groupPss(group);
    return { before, open, closed };
  } finally {
    await app.close();
  }
}

async function main() {
  await startDriver();
  try {
    const bare = await idlePss(path.resolve('build/bare_webview'));
    const ours = await idlePss(norvaneBin);
    console.log(`Idle, ${SETTLE_MS / 1000} s after start, PSS of all processes:`);
    console.log(`  bare WebKitGTK window  ${mb(total(bare))}  (${breakdown(bare)})`);
    console.log(`  norvane                ${mb(total(ours))}  (${breakdown(ours)})`);
    console.log(`  ratio ${(total(ours) / total(bare)).toFixed(2)}x (target <= ${IDLE_TARGET}x)`);
    const { before, open, closed } = await documentCost();
    const added = open - before;
    console.log('The 1 MB document in the WYSIWYG editor, in a window driven through WebDriver:');
    console.log(`  before ${mb(before)}, open ${mb(open)} (+${mb(added)}), ${AFTER_CLOSE_MS / 1000} s after closing ${mb(closed)}`);
    console.log(`  given back ${(((open - closed) / added) * 100).toFixed(0)}% of what opening took (target >= ${GIVEN_BACK_TARGET * 100}%)`);
  } finally {
    await stopDriver();
  }
}

await main();
