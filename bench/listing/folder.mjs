// Entering a folder of 10,000 documents in the file browser of the real
// window: from the click on the folder's row to its first rows shown, and
// the longest frame from the click until a second after the rows show,
// both measured inside the page with requestAnimationFrame.
//
// Two references do the same work in the same page: the folder is listed
// through the same command bridge, parsed and filtered, and its rows are
// built as plain buttons in a box of the side panel's size, once only as
// many rows as the browser draws (the least any program must do) and once
// every row (what the browser did before it drew rows on demand).
import { launch, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';

const RUNS = 5;
const FILES = 10_000;
const AFTER_ROWS_MS = 1_000;
const TARGET_FRAME_MS = 100;
const TARGET_ROWS_MS = 300;

const name = (index) => `note-${String(index).padStart(5, '0')}.md`;

// Watches frames from now until AFTER_ROWS_MS after `shown()` first holds
// and answers {rows, frame}: ms to rows and the longest frame.
const watchFrames = `
  function watchFrames(start, shown) {
    return new Promise((resolve) => {
      let last = start;
      let longest = 0;
      let rows = null;
      const frame = (now) => {
        longest = Math.max(longest, now - last);
        last = now;
        if (rows === null && shown()) rows = now - start;
        if (rows !== null && now - start > rows + ${AFTER_ROWS_MS}) resolve({ rows, frame: longest });
        else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    });
  }`;

// The browser: a click on the folder's row.
const inBrowser = `
  const [done] = arguments;
  ${watchFrames}
  const row = document.querySelector('[data-testid="file-tree-entry"][data-path$="/big"]');
  const first = () => document.querySelector('[data-testid="file-tree-entry"][data-path$="/big/${name(0)}"]') !== null;
  const start = performance.now();
  row.click();
  watchFrames(start, first).then(done, (error) => done({ error: String(error) }));`;

// The reference: the same listing, parsed and filtered, and `limit` rows
// (all when null) built as buttons in a scrolling box.
const inReference = `
  const [folder, limit, done] = arguments;
  ${watchFrames}
  const box = document.createElement('div');
  box.style.cssText = 'position:fixed;left:0;top:0;width:260px;height:100vh;overflow:auto;z-index:1000;background:white';
  let shown = false;
  const start = performance.now();
  window.webkit.messageHandlers.norvane
    .postMessage({ cmd: 'list_directory', payload: JSON.stringify({ path: folder }) })
    .then((reply) => {
      const entries = JSON.parse(reply).value.filter((entry) => entry.is_dir || entry.name.endsWith('.md'));
      const rows = limit === null ? entries : entries.slice(0, limit);
      for (const entry of rows) {
        const button = document.createElement('button');
        button.style.cssText = 'display:flex;width:100%;height:28px';
        button.textContent = entry.name;
        box.append(button);
      }
      document.body.append(box);
      shown = true;
    });
  watchFrames(start, () => shown).then((figures) => {
    box.remove();
    done(figures);
  }, (error) => done({ error: String(error) }));`;

const drawnRows = `return document.querySelectorAll('[data-testid="file-tree-entry"]').length`;
const parentShown = `return document.querySelector('[data-testid="file-tree-entry"][data-path$="/big"]') !== null`;

async function waitFor(app, probe) {
  for (;;) {
    if (await app.script(probe)) return;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

const best = (values) => Math.min(...values);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

function line(label, samples, target) {
  const rows = samples.map((sample) => sample.rows);
  const frames = samples.map((sample) => sample.frame);
  return `  ${label.padEnd(34)} rows shown ${ms(median(rows)).padStart(8)} (best ${ms(best(rows))})   longest frame ${ms(median(frames)).padStart(8)} (best ${ms(best(frames))})${target}`;
}

async function main() {
  const home = {};
  for (let index = 0; index < FILES; index++) home[`big/${name(index)}`] = '';
  await startDriver();
  const app = await launch({ home });
  try {
    await waitFor(app, `return document.querySelector('[data-testid="app-root"]') !== null`);
    await app.session.manage().setTimeouts({ script: 120_000 });
    const folder = `${app.home}/big`;
    const browser = [];
    const drawn = [];
    const upButton = `document.querySelector('button[aria-label="Go up"]').click()`;
    for (let run = 0; run <= RUNS; run++) {
      await waitFor(app, parentShown);
      const figures = await app.session.executeAsyncScript(inBrowser);
      if (figures.error) throw new Error(figures.error);
      drawn.push(await app.script(drawnRows));
      if (run > 0) browser.push(figures);
      await app.script(upButton);
    }
    const rowsDrawn = Math.max(...drawn);
    const reference = async (limit) => {
      const samples = [];
      for (let run = 0; run <= RUNS; run++) {
        const figures = await app.session.executeAsyncScript(inReference, folder, limit);
        if (figures.error) throw new Error(figures.error);
        if (run > 0) samples.push(figures);
      }
      return samples;
    };
    const some = await reference(rowsDrawn);
    const every = await reference(null);
    console.log(`Entering a folder of ${FILES.toLocaleString('en-US')} documents, median of ${RUNS} runs after one warm-up:`);
    console.log(line('file browser', browser, `   (targets ${TARGET_ROWS_MS} ms, ${TARGET_FRAME_MS} ms; ${rowsDrawn} rows built)`));
    console.log(line(`reference, ${rowsDrawn} plain rows`, some, ''));
    console.log(line(`reference, all ${FILES.toLocaleString('en-US')} plain rows`, every, ''));
    const ratio = (pick) => (median(browser.map(pick)) / median(some.map(pick))).toFixed(2);
    console.log(`  ratio file browser / reference of ${rowsDrawn} rows: rows shown ${ratio((s) => s.rows)}x, longest frame ${ratio((s) => s.frame)}x`);
  } finally {
    await app.close();
    await stopDriver();
  }
}

await main();
