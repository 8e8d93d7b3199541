// The memory the program holds, against a bare WebKitGTK window showing a
// one-line page: the proportional set size (PSS) summed over each one's
// processes (the UI process and its web and network processes), 8 s after
// start with a fresh HOME. PSS splits the pages of shared libraries among
// every process mapping them, other programs' included, so the windows start
// one after another in rounds and each figure is the median of its rounds.
// Each ratio compares like with like: the program and the bare window both
// painting with composited layers, then both without (switched by the same
// means, and checked in each window's processes). Then the frame times that
// each way gives (painting.mjs), and, in one window driven through
// WebDriver: what opening the 1 MB benchmark document in the WYSIWYG editor
// adds, and how much of it closing the tab gives back 10 s later, counted in
// the processes' private memory, in as many runs.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { By } from 'selenium-webdriver';
import { browserRow, pollFor } from '../../tests/e2e/editing.mjs';
import { driverDisplay, launch, norvaneBin, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { benchmarkDocument, lastLine } from '../largeDocument.mjs';
import { checkPaintingMode, paintingModes } from '../paintingModes.mjs';
import { groupProcesses } from '../processMemory.mjs';

const SETTLE_MS = 8_000;
const ROUNDS = 3;
const AFTER_CLOSE_MS = 10_000;
const IDLE_TARGET = 1.1;
const GIVEN_BACK_TARGET = 0.8;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mb = (kilobytes) => `${(kilobytes / 1024).toFixed(1)} MB`;

const total = (processes) => processes.reduce((sum, { pss }) => sum + pss, 0);
const privateTotal = (processes) => processes.reduce((sum, process) => sum + process.private, 0);
const breakdown = (processes) => processes.map(({ name, pss }) => `${name} ${mb(pss)}`).join(', ');
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// The run whose total is the median of `runs` (each a list of processes).
function medianRun(runs) {
  const middle = median(runs.map(total));
  return runs.find((run) => total(run) === middle);
}

// Starts `binary` in its own process group with a fresh HOME on the
// driver's display, painting in `mode`, waits for it to settle and answers
// its processes.
async function idlePss(binary, mode) {
  const home = await mkdtemp(path.join(tmpdir(), 'norvane-memory-'));
  const env = { ...process.env, ...mode.env, HOME: home, DISPLAY: driverDisplay(), NORVANE_LOG: 'off' };
  for (const name of ['WAYLAND_DISPLAY', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'NORVANE_WEBDRIVER']) delete env[name];
  const child = spawn(binary, [], { cwd: home, env, detached: true, stdio: 'ignore' });
  try {
    await sleep(SETTLE_MS);
    const processes = await groupProcesses(child.pid);
    await checkPaintingMode(path.basename(binary), mode, processes.map(({ pid }) => pid));
    return processes;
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
    const before = await groupProcesses(group);
    await (await browserRow(app, 'large.md')).click();
    await pollFor(
      () => app.script(`return document.querySelector('.milkdown .editor')?.lastElementChild?.textContent ?? ''`),
      (text) => text.includes(lastLine),
      'the large document in the WYSIWYG editor',
      60_000,
    );
    await sleep(2_000);
    const open = await groupProcesses(group);
    await (await app.session.findElement(By.css('button[aria-label="Close large.md"]'))).click();
    await sleep(AFTER_CLOSE_MS);
    const closed = await groupProcesses(group);
    return { before, open, closed };
  } finally {
    await app.close();
  }
}

// For each painting mode, the median round of the bare window and of
// norvane, the two taking turns.
async function idleFigures() {
  const subjects = { bare: path.resolve('build/bare_webview'), ours: norvaneBin };
  const figures = [];
  for (const mode of paintingModes) {
    const runs = { bare: [], ours: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const [name, binary] of Object.entries(subjects)) runs[name].push(await idlePss(binary, mode));
    }
    figures.push({ mode, bare: medianRun(runs.bare), ours: medianRun(runs.ours) });
  }
  return figures;
}

async function main() {
  await startDriver();
  try {
    console.log(`Idle, ${SETTLE_MS / 1000} s after start, PSS of all processes (median of ${ROUNDS} rounds), like with like:`);
    for (const { mode, bare, ours } of await idleFigures()) {
      console.log(`  ${mode.name}:`);
      console.log(`    bare WebKitGTK window ${mb(total(bare)).padStart(9)}  (${breakdown(bare)})`);
      console.log(`    norvane               ${mb(total(ours)).padStart(9)}  (${breakdown(ours)})`);
      console.log(`    ratio ${(total(ours) / total(bare)).toFixed(2)}x the bare window (target <= ${IDLE_TARGET}x)`);
    }
    // When the collector frees the closed editor varies from run to run.
    const costs = [];
    for (let round = 0; round < ROUNDS; round++) costs.push(await documentCost());
    const share = ({ open, closed, before }) => (privateTotal(open) - privateTotal(closed)) / (privateTotal(open) - privateTotal(before));
    const shares = costs.map(share);
    const { before, open, closed } = costs[shares.indexOf(median(shares))];
    console.log(`The 1 MB document in the WYSIWYG editor, in a window driven through WebDriver (the median of ${ROUNDS} runs, PSS):`);
    console.log(`  before ${mb(total(before))}  (${breakdown(before)})`);
    console.log(`  open   ${mb(total(open))}  (${breakdown(open)})`);
    console.log(`  ${AFTER_CLOSE_MS / 1000} s after closing ${mb(total(closed))}  (${breakdown(closed)})`);
    // Opening and closing change the processes' own pages; their PSS also
    // moves whenever other programs start or end with the same libraries.
    const added = privateTotal(open) - privateTotal(before);
    const givenBack = privateTotal(open) - privateTotal(closed);
    console.log(`  private memory: opening added ${mb(added)}, closing gave back ${mb(givenBack)}`);
    const percent = (value) => `${(value * 100).toFixed(0)}%`;
    console.log(`  given back ${percent(median(shares))} of what opening took (runs: ${shares.map(percent).join(', ')}; target >= ${percent(GIVEN_BACK_TARGET)})`);
  } finally {
    await stopDriver();
  }
}

await main();
