// Start-up time of norvane against bare WebKitGTK windows, and the size of
// the executable.
//
// Every program is started the same way, through WebKitWebDriver. A sample
// runs from the new-session request to the moment a polling script first
// sees the page's marker element: norvane's [data-testid="app-root"], which
// its interface renders from the page it loads by itself; for a bare window
// the session is followed by one navigation to a static file page holding
// the marker, so its figure includes loading that page. norvane paints
// without composited layers; the bare window that paints the same way
// (bare_webview --no-compositing) is the reference its ratio is taken to,
// and Debian's MiniBrowser, which composites, is shown beside it. The
// programs take turns, after one unmeasured warm-up each.
import { execFileSync, spawn } from 'node:child_process';
import { closeSync, existsSync, openSync, readSync, statSync } from 'node:fs';
import { mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { Capabilities, WebDriver } from 'selenium-webdriver';
import { Executor, HttpClient } from 'selenium-webdriver/http/index.js';
import { freePort, within } from '../../tests/e2e/waiting.mjs';

const RUNS = 5;
const LIMIT_MS = 30_000;
const POLL_MS = 5;

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const norvane = path.resolve(process.env.NORVANE_BIN ?? path.join(root, 'build/norvane'));
const assetBlob = path.join(root, 'build/generated/asset_blob.bin');
const bareWebView = path.join(root, 'build/bare_webview');
const webkitLibDir = execFileSync('pkg-config', ['--variable=libdir', 'webkit2gtk-4.1'], { encoding: 'utf8' }).trim();
const miniBrowser = path.join(webkitLibDir, 'webkit2gtk-4.1/MiniBrowser');



async function startDriver(home) {
  const port = await freePort();
  const env = { ...process.env, HOME: home, NORVANE_WEBDRIVER: '1' };
  for (const name of ['XDG_DATA_HOME', 'XDG_CONFIG_HOME', 'XDG_CACHE_HOME', 'XDG_STATE_HOME']) delete env[name];
  const child = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore', env });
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

// Milliseconds from the new-session request to the marker seen on the page.
async function sample(driverUrl, { binary, args, page, marker }) {
  const start = performance.now();
  const session = WebDriver.createSession(
    new Executor(new HttpClient(driverUrl)),
    new Capabilities({ 'webkitgtk:browserOptions': { binary, args } }),
  );
  try {
    await within(session.getSession(), LIMIT_MS, `${binary} session`);
    if (page) await within(session.get(page), LIMIT_MS, `${binary} navigation`);
    while (!(await within(session.executeScript('return document.querySelector(arguments[0]) !== null', marker), LIMIT_MS, `${binary} page`))) {
      if (performance.now() - start > LIMIT_MS) throw new Error(`${binary}: ${marker} not seen within ${LIMIT_MS} ms`);
      await sleep(POLL_MS);
    }
    return performance.now() - start;
  } finally {
    await within(session.quit(), LIMIT_MS, `${binary} quit`).catch(() => {});
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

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

const bytes = (n) => `${n.toLocaleString('en-US')} bytes`;
const ms = (n) => `${n.toFixed(1)} ms`;

async function main() {
  for (const binary of [norvane, bareWebView, miniBrowser]) {
    if (!existsSync(binary)) throw new Error(`${binary} not found`);
  }
  const work = await mkdtemp(path.join(tmpdir(), 'norvane-bench-'));
  const staticPage = path.join(work, 'page.html');
  await writeFile(staticPage, '<!doctype html><title>Bare</title><p id="marker">ready</p>\n');
  const programs = [
    { name: 'norvane', binary: norvane, args: [], marker: '[data-testid="app-root"]' },
    {
      name: 'bare, no compositing',
      binary: bareWebView,
      args: ['--no-compositing', '--automation'],
      page: pathToFileURL(staticPage).href,
      marker: '#marker',
    },
    { name: 'MiniBrowser', binary: miniBrowser, args: ['--automation'], page: pathToFileURL(staticPage).href, marker: '#marker' },
  ];

  const driver = await startDriver(path.join(work, 'home'));
  try {
    for (const program of programs) await sample(driver.url, program);
    const times = programs.map(() => []);
    for (let run = 0; run < RUNS; run++) {
      for (const [i, program] of programs.entries()) times[i].push(await sample(driver.url, program));
    }

    const [ours, bare, composited] = times.map(median);
    console.log(`Start-up to first render, median of ${RUNS} runs after one warm-up each:`);
    for (const [i, { name, marker }] of programs.entries()) {
      console.log(`  ${name.padEnd(22)} ${ms(median(times[i])).padStart(10)}   (${marker} seen; runs: ${times[i].map(ms).join(', ')})`);
    }
    console.log(`  ratio norvane / bare, no compositing: ${(ours / bare).toFixed(2)} (target 1.00 or less)`);
    console.log(`  ratio norvane / MiniBrowser (composited): ${(ours / composited).toFixed(2)}`);
  } finally {
    driver.child.kill('SIGKILL');
    await rm(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }

  const debug = debugInfoBytes(norvane);
  console.log(`Executable ${path.relative(root, norvane)}: ${bytes(statSync(norvane).size)}` +
    (debug === null ? '' : `, of which debug information ${bytes(debug)}`));
  console.log(`Embedded asset blob ${path.relative(root, assetBlob)}: ${bytes(statSync(assetBlob).size)}`);
}

await main();
