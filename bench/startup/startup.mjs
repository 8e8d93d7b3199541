// Start-up time of norvane against bare WebKitGTK windows, and the size of
// the executable.
//
// Every program is started the same way, through WebKitWebDriver, from a
// cold process, and loads its page by itself: norvane its own interface, a
// bare window a static file page named on its command line. A sample runs
// from the new-session request to the page's first contentful paint, as the
// web engine itself records it (Paint Timing), once the page's marker
// element is there: norvane's [data-testid="app-root"], which its interface
// renders; the static page's #marker. norvane's page shows its loading
// placeholder, plain markup, before any script has run, so its first
// contentful paint is that placeholder's, like the static page's. The
// interface's own first frame is timed too, and its ratio to the bare
// window's first paint printed beside: the page marks it ("interface-painted")
// in the task that runs once that frame is out, so it is late by at most
// the time to that task. A build whose page holds no placeholder paints its
// interface first, and that first paint is its interface's. Taking the
// engine's own times keeps out how long the polling script waits for its
// turn. norvane paints without composited layers; the bare window that
// paints the same way (bare_webview --no-compositing) is the reference its
// ratio is taken to, and Debian's MiniBrowser, which composites, is shown
// beside it (under automation it loads no page of its command line, so the
// session navigates it to the page, which its figure includes); each sample
// checks that its program paints as stated. The programs take turns, after
// one unmeasured warm-up each. STARTUP_RUNS sets the number of turns;
// NORVANE_BEFORE names another build of norvane that takes its turn beside
// them. Each time is also split at the page's navigation start: what the
// process, its window and the web process take before it, and what the page
// takes after it. Last, the dynamic loader's own figures for the program and
// the bare window, started the same number of times.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { closeSync, existsSync, openSync, readFileSync, readSync, statSync } from 'node:fs';
import { mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { groupMembers } from '../../tests/e2e/processes.mjs';
import { freePort, within } from '../../tests/e2e/waiting.mjs';
import { checkPaintingMode, paintingModes } from '../paintingModes.mjs';

const RUNS = Number(process.env.STARTUP_RUNS ?? 15);
const LIMIT_MS = 30_000;
const POLL_MS = 5;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const norvane = path.resolve(process.env.NORVANE_BIN ?? path.join(root, 'build/norvane'));
const before = process.env.NORVANE_BEFORE ? path.resolve(process.env.NORVANE_BEFORE) : null;
const assetBlob = path.join(root, 'build/generated/asset_blob.bin');
const bareWebView = path.join(root, 'build/bare_webview');
const webkitLibDir = execFileSync('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
const miniBrowser = path.join(webkitLibDir, 'webkit2gtk-4.1/MiniBrowser');
const [composited, notComposited] = [true, false].map((layers) => paintingModes.find((mode) => mode.composited === layers));

async function startDriver(home) {
  const port = await freePort();
  const env = { ...process.env, HOME: home, NORVANE_WEBDRIVER: '1' };
  for (const name of ['XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_STATE_HOME']) delete env[name];
  // A group of its own, which the programs it starts join with their web
  // processes.
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env, detached: true });
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + LIMIT_MS;
  for (;;) {
    if (child.exitCode !== null) throw new Error('WebKitWebDriver exited at start');
    try {
      if ((await (await fetch(`${url}/status`)).json()).value?.ready) return { child, url };
    } catch {
      // Not listening yet.
    }
    if (Date.now() > deadline) throw new Error('WebKitWebDriver did not start');
    await sleep(50);
  }
}

// What the page shows of its start: whether the marker is there, when its
// first contentful paint and its interface's first frame happened (on the
// page's clock), and the page clock's origin on the wall clock.
const pageState = `const [paint] = performance.getEntriesByName('first-contentful-paint');
const [painted] = performance.getEntriesByName('interface-painted');
return { marker: document.querySelector(arguments[0]) !== null, paint: paint ? paint.startTime : null,
  interface: painted ? painted.startTime : null, origin: performance.timeOrigin };`;

// Whether the page that norvane serves shows anything before its interface
// renders (its loading placeholder): then its first contentful paint is not
// its interface's.
const servedPageShowsContent = `const page = new DOMParser().parseFromString(await (await fetch('/')).text(), 'text/html');
return page.body.innerText.trim() !== '' || page.body.querySelector('img, svg, canvas, video, input') !== null;`;

// Of the program's own process (not its web or network process): how many
// shared libraries it has mapped, each of which the dynamic loader mapped
// and relocated before main; and the processor time its main thread has
// had, which, unlike the wall clock, other work on the machine hardly
// changes.
async function ownProcessFigures(members, binary) {
  const own = members.find(({ name }) => name === path.basename(binary).slice(0, 15));
  if (!own) return { libraries: null, mainThreadMs: null };
  const files = (await readFile(`/proc/${own.pid}/maps`, 'utf8')).split('\n').map((line) => line.split(/\s+/)[5] ?? '');
  const [runNs] = (await readFile(`/proc/${own.pid}/task/${own.pid}/schedstat`, 'utf8')).split(' ');
  return { libraries: new Set(files.filter((file) => /\.so(\.|$)/.test(file))).size, mainThreadMs: Number(runNs) / 1e6 };
}

// The dynamic loader's own account of its work before main (glibc's
// LD_DEBUG=statistics): processor cycles and symbol relocations. The program
// starts without a display, so it ends right after; the loader's work is
// the same as in a window.
function loaderStatistics(binary) {
  const env = { ...process.env, LD_DEBUG: 'statistics' };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY']) delete env[name];
  const { stderr } = spawnSync(binary, [], { env, encoding: 'utf8' });
  const figure = (pattern) => Number(stderr.match(pattern)?.[1]);
  return { cycles: figure(/total startup time in dynamic loader: (\d+) cycles/), relocations: figure(/number of relocations: (\d+)/) };
}

// Milliseconds from the new-session request to the first contentful paint
// of the page with its marker, on the wall clock; of them the page's own
// part, from its navigation start to that paint; for norvane, to its
// interface's first frame; and the figures of the program's own process by
// then.
async function sample(driver, { name, binary, args, navigateTo, marker, paints, timesInterface }) {
  const start = Date.now();
  const session = WebDriver.createSession(
    new Executor(new HttpClient(driver.url)),
    new Capabilities({ 'webkitgtk:browserOptions': { binary, args } }),
  );
  try {
    await within(session.getSession(), LIMIT_MS, `${name} session`);
    if (navigateTo) await within(session.get(navigateTo), LIMIT_MS, `${name} navigation`);
    const placeholder = timesInterface && (await session.executeAsyncScript(`(async () => { ${servedPageShowsContent} })().then(arguments[arguments.length - 1])`));
    for (;;) {
      const state = await within(session.executeScript(pageState, marker), LIMIT_MS, `${name} page`);
      if (state.marker && state.paint !== null && (!placeholder || state.interface !== null)) {
        const members = await groupMembers(driver.child.pid);
        await checkPaintingMode(name, paints, members.map(({ pid }) => pid));
        const toWallClock = (pageTime) => state.origin + pageTime - start;
        return {
          total: toWallClock(state.paint),
          page: state.paint,
          interface: timesInterface ? toWallClock(placeholder ? state.interface : state.paint) : null,
          interfacePage: timesInterface ? (placeholder ? state.interface : state.paint) : null,
          ...(await ownProcessFigures(members, binary)),
        };
      }
      if (Date.now() - start > LIMIT_MS) throw new Error(`${name}: ${marker} not painted within ${LIMIT_MS} ms`);
      await sleep(POLL_MS);
    }
  } finally {
    await within(session.quit(), LIMIT_MS, `${name} quit`).catch(() => {});
  }
}

// The value below which the share `q` of the values lie, between neighbours.
const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (sorted.length - 1) * q;
  const below = Math.floor(at);
  return sorted[below] + (sorted[Math.min(below + 1, sorted.length - 1)] - sorted[below]) * (at - below);
};
const median = (values) => quantile(values, 0.5);

// Bytes of the ELF file's .debug* sections (64-bit little-endian).
function debugInfoBytes(file) {
  const fd = openSync(file, 'r');
  try {
    const read = (offset, length) => {
      const buffer = Buffer.alloc(length);
      readSync(fd, buffer, 0, length, offset);
      return buffer;
    };
    const header = read(0, 64);
    if (header.toString('latin1', 0, 4) !== '\x7fELF' || header[4] !== 2 || header[5] !== 1) return null;
    const sectionsAt = Number(header.readBigUInt64LE(0x28));
    const entrySize = header.readUInt16LE(0x3a);
    const count = header.readUInt16LE(0x3c);
    const sections = read(sectionsAt, entrySize * count);
    const section = (i) => ({
      name: sections.readUInt32LE(i * entrySize),
      offset: Number(sections.readBigUInt64LE(i * entrySize + 0x18)),
      size: Number(sections.readBigUInt64LE(i * entrySize + 0x20)),
    });
    const names = section(header.readUInt16LE(0x3e));
    const nameTable = read(names.offset, names.size);
    let total = 0;
    for (let i = 0; i < count; i++) {
      const { name, size } = section(i);
      const end = nameTable.indexOf(0, name);
      if (nameTable.toString('latin1', name, end).startsWith('.debug')) total += size;
    }
    return total;
  } finally {
    closeSync(fd);
  }
}

// The processors this process, and every program it starts, may run on:
// both sides of each ratio share them.
const allowedProcessors = () => readFileSync('/proc/self/status', 'utf8').match(/^Cpus_allowed_list:\s*(.+)$/m)?.[1] ?? 'unknown';

const bytes = (n) => `${n.toLocaleString('en-US')} bytes`;
const ms = (n) => `${n.toFixed(1)} ms`;

async function main() {
  for (const binary of [norvane, bareWebView, miniBrowser, ...(before ? [before] : [])]) {
    if (!existsSync(binary)) throw new Error(`${binary} not found`);
  }
  const work = await mkdtemp(path.join(tmpdir(), 'norvane-bench-'));
  const staticPage = path.join(work, 'page.html');
  await writeFile(staticPage, '<!doctype html><title>Bare</title><p id="marker">ready</p>\n');
  const page = pathToFileURL(staticPage).href;
  const programs = [
    { name: 'norvane', binary: norvane, args: [], marker: '[data-testid="app-root"]', paints: notComposited, timesInterface: true },
    { name: 'bare, no compositing', binary: bareWebView, args: ['--no-compositing', '--automation', page], marker: '#marker', paints: notComposited },
    { name: 'MiniBrowser', binary: miniBrowser, args: ['--automation'], navigateTo: page, marker: '#marker', paints: composited },
  ];
  // Another build of the program, measured in the same turns, shows what a
  // change gained under the same load.
  if (before) programs.push({ ...programs[0], name: 'norvane, before', binary: before });

  const load = loadavg().map((n) => n.toFixed(2)).join(' ');
  const driver = await startDriver(path.join(work, 'home'));
  try {
    for (const program of programs) await sample(driver, program);
    const samples = programs.map(() => []);
    for (let run = 0; run < RUNS; run++) {
      for (const [i, program] of programs.entries()) samples[i].push(await sample(driver, program));
    }
    const times = samples.map((values) => values.map(({ total }) => total));
    const pageParts = samples.map((values) => values.map(({ page }) => page));

    const [ours, bare, miniBrowserTime] = times.map(median);
    const interfaceTimes = samples.map((values) => values.map(({ interface: shown }) => shown));
    const ratioToBare = (values) => (median(values) / bare).toFixed(2);
    // The interface's first frame is the fair figure: the placeholder is
    // plain markup, the interface what the user waits for.
    console.log(`Start-up against a bare window painting the same way, ${RUNS} runs after one warm-up each, on processors ${allowedProcessors()}`);
    console.log(`(load average ${load} at the start, ${loadavg().map((n) => n.toFixed(2)).join(' ')} at the end):`);
    console.log(`  norvane's interface, its first frame: ${ratioToBare(interfaceTimes[0])} x the bare window's first paint (target 1.20 or less)` +
      (before ? `; before: ${ratioToBare(interfaceTimes[3])}` : ''));
    console.log(`  norvane's loading placeholder, its first paint: ${ratioToBare(times[0])} x (target 1.00 or less)` +
      (before ? `; before: ${ratioToBare(times[3])}` : ''));
    console.log('To the first contentful paint of the page with its marker (norvane: its loading placeholder):');
    console.log(`  ${''.padEnd(22)} ${'median'.padStart(10)} ${'quartiles'.padStart(21)} ${'min - max'.padStart(21)}`);
    for (const [i, { name }] of programs.entries()) {
      const spread = (low, high) => `${ms(low)} - ${ms(high)}`.padStart(21);
      const values = times[i];
      console.log(`  ${name.padEnd(22)} ${ms(median(values)).padStart(10)} ${spread(quantile(values, 0.25), quantile(values, 0.75))} ${spread(Math.min(...values), Math.max(...values))}`);
    }
    console.log('  of which from the navigation start to the first contentful paint (the page\'s own part), and before it (process, window, web process):');
    for (const [i, { name }] of programs.entries()) {
      const before = times[i].map((total, run) => total - pageParts[i][run]);
      const libraries = samples[i].at(-1).libraries;
      const mainThread = median(samples[i].map(({ mainThreadMs }) => mainThreadMs));
      console.log(`  ${name.padEnd(22)} page ${ms(median(pageParts[i])).padStart(10)}   before ${ms(median(before)).padStart(10)}   ` +
        `main thread's processor time ${ms(mainThread).padStart(9)}   shared libraries mapped ${libraries}`);
    }
    console.log('  norvane\'s interface, its first frame (the same wall clock; each build\'s first contentful paint when its page holds no placeholder):');
    for (const [i, { name, timesInterface }] of programs.entries()) {
      if (!timesInterface) continue;
      const values = interfaceTimes[i];
      const pagePart = median(samples[i].map(({ interfacePage }) => interfacePage));
      console.log(`  ${name.padEnd(22)} ${ms(median(values)).padStart(10)}   quartiles ${ms(quantile(values, 0.25))} - ${ms(quantile(values, 0.75))}   ` +
        `page ${ms(pagePart)}   ratio to the bare window's first paint ${ratioToBare(values)}`);
    }
    console.log(`  runs, norvane: ${times[0].map((n) => n.toFixed(0)).join(', ')}`);
    console.log(`  runs, bare:    ${times[1].map((n) => n.toFixed(0)).join(', ')}`);
    console.log(`  ratio norvane / MiniBrowser (composited): ${(ours / miniBrowserTime).toFixed(2)}`);
    if (before) {
      console.log(`  runs, before:  ${times[3].map((n) => n.toFixed(0)).join(', ')}`);
    }
  } finally {
    process.kill(-driver.child.pid, 'SIGKILL');
    await rm(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }

  const loaded = [norvane, bareWebView].map(() => []);
  for (let run = 0; run < RUNS; run++) {
    for (const [i, binary] of [norvane, bareWebView].entries()) loaded[i].push(loaderStatistics(binary));
  }
  const [ourCycles, bareCycles] = loaded.map((values) => median(values.map(({ cycles }) => cycles)));
  console.log(`Dynamic loader before main (LD_DEBUG=statistics, median of ${RUNS} starts without a display each, by turns):`);
  for (const [i, name] of ['norvane', 'bare_webview'].entries()) {
    const cycles = median(loaded[i].map((figures) => figures.cycles));
    console.log(`  ${name.padEnd(22)} ${(cycles / 1e6).toFixed(1).padStart(8)} M cycles, ${loaded[i][0].relocations.toLocaleString('en-US')} symbol relocations`);
  }
  console.log(`  ratio norvane / bare: ${(ourCycles / bareCycles).toFixed(2)}`);

  const debug = debugInfoBytes(norvane);
  console.log(`Executable ${path.relative(root, norvane)}: ${bytes(statSync(norvane).size)}` +
    (debug === null ? '' : `, of which debug information ${bytes(debug)}`));
  console.log(`Embedded asset blob ${path.relative(root, assetBlob)}: ${bytes(statSync(assetBlob).size)}`);
}

await main();
