// How fast the real window shows an open 1 MB document again.
//
// The document is the one of bench/editor (10,000 lines, about 1 MB). Each
// figure runs from a click (on the document's tab, or on the toolbar's mode
// button) to the first animation frame in which the shown editor holds the
// document's last line:
// - first opening: the tab is closed and the document opened again from the
//   file browser, so its editor is built anew: the reference, in this run;
// - tab switch: back from a small document to the 1 MB one, WYSIWYG and
//   source mode;
// - mode switch: from source mode back to WYSIWYG on the 1 MB document.
// Every figure is the median of several runs after one warm-up.
import { browserRow, forgetShownEditor, newEditorShown, pollFor, tabs, toolbarButton } from '../../tests/e2e/editing.mjs';
import { inLargeDocumentWindow, median, report } from '../keyTiming.mjs';
import { lastLine } from '../largeDocument.mjs';

const RUNS = 5;
const OPENINGS = 3;
const LIMIT_MS = 60_000;
const TARGET_MS = 300;

// Takes the time of the next click on the page, and of the first animation
// frame after it in which the shown editor of `mode` shows the document.
const shownProbe = `
  const [mode, lastLine, section, limit] = arguments;
  const shown = {
    wysiwyg: () => {
      const editor = document.querySelector('[data-shown-editor] .milkdown .editor');
      return editor !== null && (editor.lastElementChild?.textContent ?? '').includes(lastLine);
    },
    // The source editor draws only the lines in view: any line of a section
    // stands for the document.
    source: () => [...document.querySelectorAll('.cm-content .cm-line')].some((line) => line.textContent.includes(section)),
  }[mode];
  const probe = (window.__shownProbe = { start: null, end: null, failed: null });
  window.addEventListener('click', () => {
    probe.start = performance.now();
    const frame = () => {
      if (shown()) probe.end = performance.now();
      else if (performance.now() - probe.start > limit) probe.failed = 'not shown in time';
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, { capture: true, once: true });`;

async function timeClick(app, mode, click) {
  await app.script(shownProbe, mode, lastLine, 'Section ', LIMIT_MS);
  await click();
  const probe = await pollFor(
    () => app.script('return window.__shownProbe'),
    (result) => result !== null && (result.end !== null || result.failed !== null),
    'the document shown',
    LIMIT_MS + 5_000,
  );
  if (probe.failed) throw new Error(`${mode}: ${probe.failed}`);
  return probe.end - probe.start;
}

const tabOf = (app, name) =>
  app.session.findElement({ xpath: `//main[@data-testid="main-content"]//*[@role="tab"][normalize-space(.)="${name}"]` });

async function showTab(app, name) {
  await (await tabOf(app, name)).click();
  await pollFor(() => tabs(app), ({ active }) => active === name, `${name} active`);
}

async function closeTab(app, name) {
  await app.script(`document.querySelector(arguments[0]).click()`, `button[aria-label="Close ${name}"]`);
  await pollFor(() => tabs(app), ({ labels }) => !labels.includes(name), `${name} closed`);
}

// From the small document, the large one opened anew from the file browser.
async function firstOpenings(app) {
  const times = [];
  for (let run = 0; run < OPENINGS + 1; run++) {
    await showTab(app, 'small.md');
    await closeTab(app, 'large.md');
    const time = await timeClick(app, 'wysiwyg', async () => (await browserRow(app, 'large.md')).click());
    if (run > 0) times.push(time);
  }
  return times;
}

async function tabSwitches(app, mode) {
  const times = [];
  for (let run = 0; run < RUNS + 1; run++) {
    await forgetShownEditor(app);
    await showTab(app, 'small.md');
    await newEditorShown(app);
    const time = await timeClick(app, mode, async () => (await tabOf(app, 'large.md')).click());
    if (run > 0) times.push(time);
  }
  return times;
}

async function modeSwitches(app) {
  const times = [];
  for (let run = 0; run < RUNS + 1; run++) {
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到源码模式')).click();
    await newEditorShown(app, LIMIT_MS);
    const time = await timeClick(app, 'wysiwyg', async () => (await toolbarButton(app, '切换到可视化编辑')).click());
    if (run > 0) times.push(time);
  }
  return times;
}

await inLargeDocumentWindow(async (app) => {
  await (await browserRow(app, 'small.md')).click();
  await pollFor(() => tabs(app), ({ active }) => active === 'small.md', 'small.md active');
  await (await browserRow(app, 'large.md')).click();
  await pollFor(() => tabs(app), ({ labels }) => labels.includes('large.md'), 'large.md open');
  console.log(`From the click to the 1 MB document shown; median of ${RUNS} runs after one warm-up (openings: ${OPENINGS}):`);
  const opened = await firstOpenings(app);
  report('reference: opened anew, WYSIWYG', opened);
  const wysiwyg = await tabSwitches(app, 'wysiwyg');
  report('tab switch back, WYSIWYG', wysiwyg, TARGET_MS);
  const modes = await modeSwitches(app);
  report('mode switch source → WYSIWYG', modes, TARGET_MS);
  await forgetShownEditor(app);
  await (await toolbarButton(app, '切换到源码模式')).click();
  await newEditorShown(app, LIMIT_MS);
  report('tab switch back, source mode', await tabSwitches(app, 'source'), TARGET_MS);
  console.log(`  ratios to the reference: tab switch ${(median(wysiwyg) / median(opened)).toFixed(3)}x, mode switch ${(median(modes) / median(opened)).toFixed(3)}x`);
});
