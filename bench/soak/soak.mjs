// Memory over a working session: rounds of everyday work in one real window
// for SOAK_MINUTES (20 by default), each ended with every tab closed and
// followed by a reading of the proportional set size (PSS) summed over all
// of the program's processes (the UI process, its web and network
// processes). A round opens, edits and saves a small and the 1 MB benchmark
// document (in the WYSIWYG editor on even rounds, in source mode on odd
// ones, and the small one in the other mode too), switches tabs, searches
// the folder, opens a PDF and an EPUB, opens a document through quick open,
// exports one as HTML and closes every tab; the reading is taken 10 s later.
//
// The trend is the lowest reading of each five rounds, after the first five
// (caches and lazily loaded modules fill those): any one reading moves with
// when the collector last ran, the lowest of five much less. Idle memory is
// read with no tab open, SETTLE_MS after start and again IDLE_MS after the
// last round. There is no reference program: the program is compared with
// itself earlier in the same run. The start is read again after the deep
// release, which the end has had and the start has not: what starting up
// leaves behind is no part of what the session keeps. It is read a third
// time after the first round and a deep release: the code of the editors,
// the readers and the dialogs, which the page loads when first used and
// cannot unload, is in the end's reading and not in the start's.
//
// Beside PSS, each reading gives the processes' private memory (pages no
// other process maps) and their anonymous memory (what they allocated
// themselves: heaps, and their share of the buffers they share with one
// another). PSS splits a library's pages among every process on the machine
// mapping it, and a library's or font's pages count as private only while no
// other process maps the same file: both move by tens of megabytes when other
// programs start or end during the run. Anonymous memory does not, and it is
// the figure that tells what the session keeps. Every release runs on the
// page's thread: the wait after each round (the collection after the last
// tab closed) and the idle wait (the deep release) read the page's longest
// stall, and so does each deep release the benchmark asks for itself.
import { readFile, rm } from 'node:fs/promises';
import path from 'node:path';
import { By, Key } from 'selenium-webdriver';
import { forgetShownEditor, newEditorShown, pollFor, pressCtrl, tabs } from '../../tests/e2e/editing.mjs';
import { makeEpub } from '../../tests/e2e/epubFixture.mjs';
import { answerFileDialog, launch, poll, startAgain, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { byTestId } from '../../tests/e2e/page.mjs';
import { makePdf } from '../../tests/e2e/pdfFixture.mjs';
import { loadAverage } from '../keyTiming.mjs';
import { benchmarkDocument, lastLine } from '../largeDocument.mjs';
import { groupProcesses } from '../processMemory.mjs';

const MINUTES = Number(process.env.SOAK_MINUTES ?? 20);
const SETTLE_MS = 10_000;
const IDLE_MS = Number(process.env.SOAK_IDLE_SECONDS ?? 120) * 1000;
// The engine's allocator hands freed memory back to the system over some
// seconds: a reading taken at once would count it as kept.
const SETTLE_AFTER_ROUND_MS = 10_000;
// SOAK_WINDOW sets another window (and as many warm-up rounds).
const WINDOW = Number(process.env.SOAK_WINDOW ?? 5);
const WARM_UP_ROUNDS = WINDOW;
const IDLE_TARGET = 1.1;
// A 1 MB document on a loaded machine may take this long to show.
const LIMIT_MS = 180_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The element `locator` finds, once it is there: the tests' helpers wait
// seconds, a loaded machine may need a minute.
const soon = (app, locator, what = `${locator}`) => poll(async () => (await app.session.findElements(locator))[0], what, LIMIT_MS);
const activityItem = (app, label) => soon(app, By.css(`.activity-bar button[aria-label="${label}"]`));
const browserRow = (app, name) => soon(app, By.css(`[data-testid="file-tree-entry"][data-path$="/${name}"]`), `the row of ${name}`);
const toolbarButton = (app, title) => soon(app, By.css(`button[title="${title}"]`));
const mb = (kilobytes) => `${(kilobytes / 1024).toFixed(1)} MB`;

const home = {
  'small.md': '# Small\n\nA short note about apples.\n',
  'large.md': benchmarkDocument(),
  'notes/plan.md': '# Plan\n\nApples, pears and plums.\n',
  'notes/list.md': '# List\n\n- apples\n- bread\n',
  'three.pdf': makePdf(['First page', 'Second page', 'Third page']),
  'book.epub': makeEpub({
    title: 'Sample Book',
    chapters: [
      { title: 'Opening', body: '<h1>Opening</h1><p>First words.</p>' },
      { title: 'Closing', body: '<p>Last words.</p>' },
    ],
  }),
};

// Each figure read of every process.
const memoryFigures = ['pss', 'private', 'anonymous'];

// PSS, private and anonymous memory in kB of the processes of the process
// group `group`: per figure, in all and by process name.
async function groupMemory(group) {
  const reading = Object.fromEntries(memoryFigures.map((figure) => [figure, { total: 0, byName: {} }]));
  for (const process of await groupProcesses(group)) {
    for (const figure of memoryFigures) {
      const { byName } = reading[figure];
      byName[process.name] = (byName[process.name] ?? 0) + process[figure];
      reading[figure].total += process[figure];
    }
  }
  return reading;
}

const byProcess = (values) =>
  Object.entries(values)
    .map(([name, kilobytes]) => `${name} ${mb(kilobytes)}`)
    .join(', ');
const breakdown = (reading) =>
  [
    byProcess(reading.pss.byName),
    ...['private', 'anonymous'].map((figure) => `${figure} ${mb(reading[figure].total)} (${byProcess(reading[figure].byName)})`),
  ].join('; ');

const shownEditor = {
  wysiwyg: '[data-shown-editor] .milkdown .editor',
  source: '.cm-content',
};

// Shows the side panel `label` ("文件", "搜索"); clicking the shown one's
// item would hide it.
async function showPanel(app, label) {
  const item = await activityItem(app, label);
  if (!(await item.getAttribute('class')).split(' ').includes('active')) await item.click();
}

// The document `name` open and shown from the file browser (or made the
// active tab when it is open already), in the editor of `mode`.
async function openDocument(app, name, mode, probeText) {
  await showPanel(app, '文件');
  await forgetShownEditor(app);
  await (await browserRow(app, name)).click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`, LIMIT_MS);
  await newEditorShown(app, LIMIT_MS);
  // The WYSIWYG editor's last block, read alone: reading a whole 1 MB
  // document's text at every poll would slow the page being measured. The
  // source editor draws only the lines in view.
  const shownPart = mode === 'wysiwyg' ? '?.lastElementChild' : '';
  await pollFor(
    () => app.script(`return document.querySelector(arguments[0])${shownPart}?.textContent ?? ''`, shownEditor[mode]),
    (text) => text.includes(probeText),
    `${name} shown in ${mode}`,
    LIMIT_MS,
  );
}

// The toolbar's mode button is titled after the mode it switches to.
const modeButton = { wysiwyg: '切换到可视化编辑', source: '切换到源码模式' };

async function setMode(app, mode) {
  const other = mode === 'source' ? 'wysiwyg' : 'source';
  const shown = async (title) => (await app.session.findElements(By.css(`button[title="${title}"]`))).length > 0;
  if (await shown(modeButton[other])) return;
  await (await toolbarButton(app, modeButton[mode])).click();
  await soon(app, By.css(`button[title="${modeButton[other]}"]`));
}

// Types `marker` at the end of the shown document and saves it; answers once
// the file on disk holds it.
async function editAndSave(app, name, mode, marker) {
  await (await soon(app, By.css(shownEditor[mode]))).click();
  await pressCtrl(app, Key.END);
  await app.session.actions().sendKeys(` ${marker}`).perform();
  await pressCtrl(app, 's');
  const file = path.join(app.home, name);
  await pollFor(() => readFile(file, 'utf8'), (text) => text.includes(marker), `${name} saved`, LIMIT_MS);
}

async function showTab(app, name) {
  const tab = await app.session.findElement({
    xpath: `//main[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="${name}"]`,
  });
  await tab.click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`, LIMIT_MS);
}

async function search(app, word) {
  await showPanel(app, '搜索');
  const input = await soon(app, byTestId('search-input'), 'the search panel');
  // Whatever the field kept from the last round is selected and typed over.
  await input.click();
  await app.session.actions().sendKeys(Key.END).keyDown(Key.SHIFT).sendKeys(Key.HOME).keyUp(Key.SHIFT).sendKeys(word).perform();
  await pollFor(
    () => app.script(`return document.querySelectorAll('[data-testid="search-result"]').length`),
    (count) => count > 0,
    'search results',
    LIMIT_MS,
  );
  await showPanel(app, '文件');
}

// A book or a PDF opens as a user opens one from the file manager: a second
// start of the program hands it to the running window.
async function openReader(app, name, shown) {
  const { status, output } = await startAgain(app.home, [name], LIMIT_MS);
  if (status !== 0) throw new Error(`the second start with ${name} ended with status ${status}: ${output}`);
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`, LIMIT_MS);
  await pollFor(() => app.script(shown), Boolean, `${name} shown`, LIMIT_MS);
}

async function quickOpen(app, name) {
  await pressCtrl(app, 'p');
  const input = await soon(app, byTestId('quick-open-input'), 'quick open');
  await input.sendKeys(name.replace(/\.md$/, ''));
  await pollFor(
    () => app.script(`return document.querySelector('[data-testid="quick-open-item"]')?.innerText.split('\\n')[0] ?? null`),
    (first) => first === name,
    `${name} offered`,
    LIMIT_MS,
  );
  await input.sendKeys(Key.ENTER);
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`, LIMIT_MS);
}

async function exportHtml(app, round) {
  const target = path.join(app.home, `export-${round}`);
  await app.script(`window.dispatchEvent(new CustomEvent('export:open'))`);
  const format = await soon(app, byTestId('export-format-html'));
  if ((await format.getAttribute('aria-pressed')) !== 'true') await format.click();
  await (await soon(app, byTestId('export-confirm-btn'))).click();
  await answerFileDialog(target);
  await pollFor(() => readFile(`${target}.html`, 'utf8').catch(() => ''), (text) => text.length > 0, 'the exported page', LIMIT_MS);
  // Counted in the page: an element found as it goes would be a stale handle.
  await pollFor(
    () => app.script(`return document.querySelectorAll('[data-testid="export-dialog"]').length`),
    (count) => count === 0,
    'the export dialog closed',
    LIMIT_MS,
  );
  await rm(`${target}.html`);
}

// Closes the active tab until none is left.
async function closeAllTabs(app) {
  for (;;) {
    const { labels, active } = await tabs(app);
    if (labels.length === 0) return;
    await app.script(`document.querySelector(arguments[0])?.click()`, `button[aria-label="Close ${active}"]`);
    await pollFor(() => tabs(app), (now) => now.labels.length < labels.length, `${active} closed`, LIMIT_MS);
  }
}

// One round of work; answers the time the 1 MB document took to show.
async function round(app, number) {
  const mode = number % 2 ? 'source' : 'wysiwyg';
  const other = number % 2 ? 'wysiwyg' : 'source';
  const marker = `r${number}`;
  await setMode(app, mode);
  await openDocument(app, 'small.md', mode, 'apples');
  await editAndSave(app, 'small.md', mode, `${marker}a`);
  const opening = performance.now();
  await openDocument(app, 'large.md', mode, mode === 'wysiwyg' ? lastLine : 'Section');
  const largeShown = performance.now() - opening;
  await editAndSave(app, 'large.md', mode, marker);
  await showTab(app, 'small.md');
  await setMode(app, other);
  await editAndSave(app, 'small.md', other, `${marker}b`);
  await showTab(app, 'large.md');
  await search(app, 'apples');
  await openReader(app, 'three.pdf', `return document.querySelector('[data-testid="pdf-canvas"]')?.dataset.rendered ?? null`);
  await openReader(app, 'book.epub', `return document.querySelector('[data-testid="epub-content"]')?.textContent.includes('First words.')`);
  await quickOpen(app, 'plan.md');
  await exportHtml(app, number);
  await closeAllTabs(app);
  return largeShown;
}

// The deep release runs once the window has stayed without a document this
// long (idleReleaseDelayMs); a click meanwhile waits for it.
const IDLE_RELEASE_S = 30;
const STALL_TARGET_MS = 100;

// Records the longest time the page's thread did not turn a 5 ms timer, and
// when, counted from now: the page answers nothing meanwhile.
const watchStalls = (app) =>
  app.script(`const start = performance.now();
  let last = start;
  const stalls = { longest: { ms: 0, at: 0 } };
  stalls.timer = setInterval(() => {
    const now = performance.now();
    if (now - last > stalls.longest.ms) stalls.longest = { ms: Math.round(now - last), at: Math.round((last - start) / 1000) };
    last = now;
  }, 5);
  window.__soakStalls = stalls;`);

// Ends the recording; answers the longest stall since it began: its length
// in ms and when, in seconds.
const longestStall = (app) => app.script(`clearInterval(window.__soakStalls.timer); return window.__soakStalls.longest`);

// The release the page asks for once the window has idled without a
// document, asked at once; answers once it has run.
const deepRelease = (app) =>
  app.session.executeAsyncScript(`const done = arguments[0];
    window.webkit.messageHandlers.norvaneMemory.postMessage(true).then(done, () => done(false));`);

// The reading once the deep release has run and the allocators have handed
// back what it freed, and the page's longest stall meanwhile.
async function afterDeepRelease(app) {
  await watchStalls(app);
  await deepRelease(app);
  await sleep(SETTLE_AFTER_ROUND_MS);
  const stall = await longestStall(app);
  return { reading: await groupMemory(app.pid()), stall };
}

// The lowest reading of each full window of rounds after the warm-up.
function trend(readings) {
  const lows = [];
  for (let start = WARM_UP_ROUNDS; start + WINDOW <= readings.length; start += WINDOW) {
    lows.push({ from: start + 1, to: start + WINDOW, low: Math.min(...readings.slice(start, start + WINDOW)) });
  }
  return lows;
}

const measures = [
  { label: 'PSS', of: (reading) => reading.pss.total },
  { label: 'private', of: (reading) => reading.private.total },
  { label: 'anonymous', of: (reading) => reading.anonymous.total },
];

function printTrend(readings) {
  console.log(`Trend: the lowest reading of each ${WINDOW} rounds after the first ${WARM_UP_ROUNDS}:`);
  const lows = measures.map(({ of }) => trend(readings.map(of)));
  lows[0].forEach(({ from, to }, index) => {
    console.log(`  rounds ${from}-${to}: ${measures.map(({ label }, which) => `${label} ${mb(lows[which][index].low)}`).join(', ')}`);
  });
  if (lows[0].length < 2) {
    console.log('  fewer than two windows of rounds after the warm-up: run longer for a trend');
    return;
  }
  const rises = lows.map((each) => each.at(-1).low / each[0].low - 1);
  const percent = (rise) => `${rise >= 0 ? '+' : ''}${(rise * 100).toFixed(1)}%`;
  console.log(`  last against first: ${measures.map(({ label }, which) => `${label} ${percent(rises[which])}`).join(', ')} (target: within 5%)`);
}

async function main() {
  await startDriver();
  const app = await launch({ home });
  try {
    await app.waitForAppRoot();
    await sleep(SETTLE_MS);
    const start = await groupMemory(app.pid());
    console.log(`Idle at start, no tab open: ${mb(start.pss.total)} (${breakdown(start)}); load average ${loadAverage()}`);
    const { reading: released, stall: startStall } = await afterDeepRelease(app);
    console.log(`  and after the deep release: ${mb(released.pss.total)} (${breakdown(released)}); the page's longest stall ${startStall.ms} ms`);
    console.log(`Rounds for ${MINUTES} minutes; PSS, private and anonymous memory of all processes after each round, every tab closed:`);
    const readings = [];
    let firstRound = null;
    // The longest stall of the page in the wait after a round, where the
    // collection asked for once the last tab closed runs, and its round.
    let closingStall = { ms: 0, round: 0 };
    const deadline = Date.now() + MINUTES * 60_000;
    // Rounds go in pairs, one of each mode: what the last round leaves for
    // the idle reading depends on its mode.
    for (let number = 1; Date.now() < deadline || number % 2 === 0; number++) {
      const began = performance.now();
      const largeShown = await round(app, number);
      await watchStalls(app);
      await sleep(SETTLE_AFTER_ROUND_MS);
      const { ms } = await longestStall(app);
      if (ms > closingStall.ms) closingStall = { ms, round: number };
      const reading = await groupMemory(app.pid());
      readings.push(reading);
      const seconds = ((performance.now() - began) / 1000).toFixed(1);
      const figures = measures.map(({ of }) => mb(of(reading)).padStart(10)).join(' ');
      console.log(
        `  round ${String(number).padStart(3)}  ${figures}   (${seconds} s; 1 MB document shown in ${(largeShown / 1000).toFixed(2)} s; stall after closing ${ms} ms; load ${loadAverage()})`,
      );
      if (number === 1) {
        const released = await afterDeepRelease(app);
        firstRound = released.reading;
        console.log(`  after round 1 and the deep release: ${mb(firstRound.pss.total)} (${breakdown(firstRound)}); the page's longest stall ${released.stall.ms} ms`);
      }
    }
    printTrend(readings);
    await watchStalls(app);
    await sleep(IDLE_MS);
    const stall = await longestStall(app);
    const end = await groupMemory(app.pid());
    console.log(`Idle ${IDLE_MS / 1000} s after the last round, no tab open: ${mb(end.pss.total)} (${breakdown(end)})`);
    // Round 1 after its release holds the code loaded on first use, which
    // the end holds too: the target is set against it.
    for (const [against, reading, target] of [
      ['the start', start, ''],
      ['the start after the deep release', released, ''],
      ['round 1 after the deep release', firstRound, ` (target <= ${IDLE_TARGET}x)`],
    ]) {
      const ratios = measures.map(({ label, of }) => `${label} ${(of(end) / of(reading)).toFixed(2)}x`).join(', ');
      console.log(`  ${ratios} ${against}${target}; load average ${loadAverage()}`);
    }
    console.log(`The page's longest stall in a release (a click waiting over ${STALL_TARGET_MS} ms is felt):`);
    console.log(`  in the wait after a round, where the collection after closing runs: ${closingStall.ms} ms (round ${closingStall.round})`);
    console.log(
      `  in the idle wait, where the deep release runs ${IDLE_RELEASE_S - SETTLE_AFTER_ROUND_MS / 1000} s in: ${stall.ms} ms, ${stall.at} s in`,
    );
  } finally {
    await app.close();
    await stopDriver();
  }
}

await main();
