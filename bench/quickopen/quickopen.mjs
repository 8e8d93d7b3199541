// Quick open in the real window on the tree named by the first argument
// (made by `listing_bench --make-tree`, 100,000 entries), opened as the
// current folder through a document at its root.
//
// Opening: a real Ctrl+P sent through WebDriver; a listener on the window
// takes performance.now() at its keydown, a MutationObserver the moment the
// first result row is in the page. Each opening lists the tree anew. The
// reference, timed in the same page: the bare "list_directory_tree" call
// that quick open makes, on the same tree through the command bridge,
// JSON.parse included.
//
// Filtering: real key presses into the field, each changing the results
// (digits typed one by one, then erased); from the keydown to the first
// change of the overlay after it. Every press scores every file.
import { writeFile } from 'node:fs/promises';
import path from 'node:path';
import { Key } from 'selenium-webdriver';
import { pollFor, pressCtrl, tabs } from '../../tests/e2e/editing.mjs';
import { launch, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { median } from '../keyTiming.mjs';

const OPENINGS = 5;
const OPEN_TARGET_MS = 500;
const KEY_TARGET_MS = 16;
const TYPED = ['4', '2', '7', '1', '3'];
const LIMIT_MS = 120_000;

const tree = process.argv[2];
if (!tree) throw new Error('usage: node bench/quickopen/quickopen.mjs TREE');

// The time of the next keydown, and of the first change of the overlay (or,
// when it is closed, of its first result row shown) after it.
const probe = `
  const kind = arguments[0];
  const probe = (window.__quickOpenProbe = { start: null, end: null });
  const layer = () => document.querySelector('[data-testid="quick-open"]');
  const answered = () => (kind === 'opening' ? layer()?.querySelector('[data-testid="quick-open-item"]') : true);
  const observer = new MutationObserver(() => {
    if (probe.start === null || probe.end !== null || !answered()) return;
    probe.end = performance.now();
    observer.disconnect();
  });
  observer.observe(kind === 'opening' ? document.body : layer(), { childList: true, subtree: true, characterData: true });
  window.addEventListener('keydown', () => { probe.start = performance.now(); }, { capture: true, once: true });`;

async function probedPress(app, kind, press) {
  await app.script(probe, kind);
  await press();
  const { start, end } = await pollFor(
    () => app.script('return window.__quickOpenProbe'),
    (found) => found.end !== null,
    `${kind} answered`,
    LIMIT_MS,
  );
  return end - start;
}

const referenceListing = `
  const [root, done] = arguments;
  const start = performance.now();
  window.webkit.messageHandlers.norvane
    .postMessage({ cmd: 'list_directory_tree', payload: JSON.stringify({ path: root }) })
    .then((reply) => { const entries = JSON.parse(reply).value.entries.length; done({ ms: performance.now() - start, entries }); },
          (error) => done({ error: String(error) }));`;

const layerShown = (app) => app.script(`return document.querySelector('[data-testid="quick-open"]') !== null`);
const ms = (value) => `${value.toFixed(1)} ms`;
const verdict = (value, target) => `target < ${target} ms: ${value < target ? 'within' : 'OVER'}`;

async function openingTimes(app) {
  const times = [];
  for (let run = 0; run <= OPENINGS; run++) {
    const time = await probedPress(app, 'opening', () => pressCtrl(app, 'p'));
    if (run > 0) times.push(time);
    await app.session.actions().sendKeys(Key.ESCAPE).perform();
    await pollFor(() => layerShown(app), (shown) => !shown, 'quick open closed');
  }
  return times;
}

async function referenceTimes(app) {
  const times = [];
  let entries = 0;
  for (let run = 0; run <= OPENINGS; run++) {
    const answer = await app.session.executeAsyncScript(referenceListing, tree);
    if (answer.error) throw new Error(answer.error);
    if (run > 0) times.push(answer.ms);
    entries = answer.entries;
  }
  return { times, entries };
}

async function keyTimes(app) {
  await pressCtrl(app, 'p');
  await pollFor(
    () => app.script(`return document.querySelectorAll('[data-testid="quick-open-item"]').length`),
    (count) => count > 0,
    'the files listed',
    LIMIT_MS,
  );
  const times = [];
  for (const key of [...TYPED, ...TYPED.map(() => Key.BACK_SPACE)]) {
    times.push(await probedPress(app, 'key', () => app.session.actions().sendKeys(key).perform()));
  }
  return times;
}

async function main() {
  const start = path.join(tree, 'start.md');
  await writeFile(start, '# Start\n');
  await startDriver();
  const app = await launch({ args: [start] });
  try {
    await app.waitForAppRoot();
    await app.session.manage().setTimeouts({ script: LIMIT_MS });
    // The document named at start makes its folder the current one.
    await pollFor(() => tabs(app), ({ active }) => active === 'start.md', 'start.md open', LIMIT_MS);
    const reference = await referenceTimes(app);
    const openings = await openingTimes(app);
    const keys = await keyTimes(app);
    const opening = median(openings);
    const key = median(keys);
    console.log(`Quick open on ${reference.entries.toLocaleString('en-US')} entries:`);
    console.log(`  shortcut to list shown ${ms(opening).padStart(10)}   ${verdict(opening, OPEN_TARGET_MS)}   (median of ${OPENINGS}; runs: ${openings.map(ms).join(', ')})`);
    console.log(`  reference: the bare listing call from the page ${ms(median(reference.times)).padStart(10)}   ratio ${(opening / median(reference.times)).toFixed(2)}x`);
    console.log(`  key press to results shown ${ms(key).padStart(10)}   ${verdict(key, KEY_TARGET_MS)}   (median of ${keys.length}; slowest ${ms(Math.max(...keys))}; runs: ${keys.map(ms).join(', ')})`);
  } finally {
    await app.close();
    await stopDriver();
  }
}

await main();
