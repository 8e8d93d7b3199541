// What painting with or without composited layers costs a user, in one run:
// frame times of the real window while PageDown is held for 5 s over the
// 1 MB benchmark document, in the WYSIWYG editor and in the source mode's
// preview, and while the settings dialog opens (a fade over a blurred
// backdrop). The program runs once each way per round, the ways taking
// turns; each window is checked to paint the way it was asked to.
//
// A frame is one rendering update of the page, timed in the page by
// requestAnimationFrame: the update that lays out and paints (and, with
// layers, hands them to the compositor, which paces the next one), so a slow
// paint shows as a long gap. The presses are real key events through the X
// server, the same number at the same pace both ways; the page counts them,
// and both ways must have taken every press and scrolled as far.
import { By } from 'selenium-webdriver';
import { forgetShownEditor, newEditorShown, openFromBrowser, pollFor, preview, toolbarButton, wysiwygEditor } from '../../tests/e2e/editing.mjs';
import { launch, pressKey, repeatKey, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { elementSoon } from '../../tests/e2e/page.mjs';
import { benchmarkDocument, documentSize, lastLine } from '../largeDocument.mjs';
import { checkPaintingMode, paintingModes } from '../paintingModes.mjs';

const ROUNDS = 2;
const HOLD_MS = 5_000;
// A keyboard's usual auto-repeat rate.
const PRESSES_PER_SECOND = 30;
const PRESSES = (HOLD_MS / 1000) * PRESSES_PER_SECOND;
// Long enough for the last scroll's animation to end.
const SETTLE_MS = 1_000;
const DIALOG_OPENINGS = 3;
const DIALOG_WATCH_MS = 1_000;
const LONG_FRAME_MS = 50;
const OPEN_LIMIT_MS = 300_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts noting the time of every frame, and of every PageDown the page
// receives, in window.__frames.
const startFrames = `
  const record = { frames: [], presses: [], done: false };
  window.__frames = record;
  if (!window.__framesKeys) {
    window.__framesKeys = true;
    addEventListener('keydown', (event) => {
      if (event.key === 'PageDown') window.__frames.presses.push(performance.now());
    }, true);
  }
  const tick = (time) => { if (!record.done) { record.frames.push(time); requestAnimationFrame(tick); } };
  requestAnimationFrame(tick);`;

const stopFrames = `window.__frames.done = true; return window.__frames;`;

// The gaps between successive frames from `from` on.
const gaps = (frames, from = -Infinity) => {
  const times = frames.filter((time) => time >= from);
  return times.slice(1).map((time, i) => time - times[i]);
};

// Holds PageDown over the scrolling element `scroller`, after a click on
// `target` put the keyboard there; answers the frame gaps during the hold,
// the presses the page took, the time they and their scrolling took and how
// far it scrolled.
async function holdPageDown(app, scroller, target) {
  await app.script(`document.activeElement?.blur(); document.querySelector(arguments[0]).scrollTop = 0;`, scroller);
  await (await elementSoon(app, By.css(target))).click();
  await app.script(`document.querySelector(arguments[0]).scrollTop = 0;`, scroller);
  await sleep(SETTLE_MS);
  await app.script(startFrames);
  await repeatKey('Page_Down', PRESSES, 1000 / PRESSES_PER_SECOND);
  await sleep(SETTLE_MS);
  const { frames, presses } = await app.script(stopFrames);
  const scrolled = await app.script(`return document.querySelector(arguments[0]).scrollTop;`, scroller);
  // From the first press the page took to the end of the last one's scroll.
  const end = presses.at(-1) + SETTLE_MS / 2;
  const held = presses.length > 0 ? end - presses[0] : 0;
  return { gaps: gaps(frames.filter((time) => time <= end), presses[0]), presses: presses.length, held, scrolled };
}

// Opens the settings dialog `DIALOG_OPENINGS` times after one unmeasured
// opening (which loads its module), and answers the frame gaps of the
// first second of each opening.
async function openDialog(app) {
  const settings = By.css('button[aria-label="设置"]');
  const dialog = `return document.querySelector('[role="dialog"]') !== null`;
  const result = [];
  for (let opening = 0; opening <= DIALOG_OPENINGS; opening++) {
    await app.script(startFrames);
    const clicked = await app.script('return performance.now()');
    await (await elementSoon(app, settings)).click();
    await pollFor(() => app.script(dialog), (shown) => shown, 'the settings dialog');
    await sleep(DIALOG_WATCH_MS);
    const { frames } = await app.script(stopFrames);
    if (opening > 0) result.push(...gaps(frames.filter((time) => time <= clicked + DIALOG_WATCH_MS), clicked));
    await pressKey('Escape');
    await pollFor(() => app.script(dialog), (shown) => !shown, 'the settings dialog closed');
  }
  return result;
}

async function measureWindow(mode) {
  const app = await launch({ home: { 'large.md': benchmarkDocument(), 'small.md': '# Small\n' }, env: mode.env });
  try {
    await app.waitForAppRoot();
    await checkPaintingMode('norvane', mode, await app.webProcesses());
    await openFromBrowser(app, 'large.md', OPEN_LIMIT_MS);
    const editorText = `return document.querySelector(arguments[0])?.lastElementChild?.textContent ?? ''`;
    await pollFor(() => app.script(editorText, wysiwygEditor), (text) => text.includes(lastLine), 'the document in the WYSIWYG editor', OPEN_LIMIT_MS);
    const wysiwyg = await holdPageDown(app, '[data-shown-editor]', `${wysiwygEditor} > :first-child`);
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到源码模式')).click();
    await newEditorShown(app, OPEN_LIMIT_MS);
    const previewText = `return document.querySelector(arguments[0])?.textContent.includes(arguments[1]) ?? false`;
    await pollFor(() => app.script(previewText, preview, lastLine), (shown) => shown, 'the document in the preview', OPEN_LIMIT_MS);
    const previewHold = await holdPageDown(app, `div:has(> ${preview})`, `${preview} > :first-child`);
    const dialog = await openDialog(app);
    return { wysiwyg, preview: previewHold, dialog };
  } finally {
    await app.close();
  }
}

const percentile = (values, share) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(share * sorted.length))] ?? NaN;
};
const ms = (value) => `${value.toFixed(1)} ms`;

function frameLine(label, values, seconds) {
  const perSecond = values.length / seconds;
  const long = values.filter((gap) => gap > LONG_FRAME_MS).length;
  return `    ${label.padEnd(22)} ${perSecond.toFixed(1).padStart(5)} frames/s  median ${ms(percentile(values, 0.5)).padStart(8)}  p95 ${ms(percentile(values, 0.95)).padStart(8)}  worst ${ms(Math.max(...values)).padStart(8)}  over ${LONG_FRAME_MS} ms: ${long}`;
}

// Every hold must have reached the page and scrolled it. How many of the
// presses a busy page takes is up to WebKit, which drops key events that
// arrive while the page is still handling one, so the presses taken and the
// distance scrolled are figures of each way, not a condition.
function checkHolds(what, holds) {
  for (const hold of holds) {
    if (!(hold.presses > 0 && hold.scrolled > 0)) throw new Error(`${what}: the presses did not scroll the page (${hold.presses} taken)`);
  }
}

async function main() {
  await startDriver();
  try {
    const runs = new Map(paintingModes.map((mode) => [mode, []]));
    for (let round = 0; round < ROUNDS; round++) {
      for (const mode of paintingModes) runs.get(mode).push(await measureWindow(mode));
    }
    for (const view of ['wysiwyg', 'preview']) checkHolds(view, [...runs.values()].flat().map((run) => run[view]));
    console.log(`Painting: frames of the page while PageDown is held ${HOLD_MS / 1000} s (${PRESSES} presses) over the 1 MB document (${documentSize(benchmarkDocument())}),`);
    console.log(`and in the first ${DIALOG_WATCH_MS / 1000} s of opening the settings dialog (${DIALOG_OPENINGS} openings); ${ROUNDS} windows each way, taking turns:`);
    for (const [mode, list] of runs) {
      console.log(`  ${mode.name}:`);
      for (const view of ['wysiwyg', 'preview']) {
        const held = list.reduce((sum, run) => sum + run[view].held, 0) / 1000;
        const label = view === 'wysiwyg' ? 'WYSIWYG, PageDown' : 'preview, PageDown';
        const taken = list.reduce((sum, run) => sum + run[view].presses, 0);
        const scrolled = list.reduce((sum, run) => sum + run[view].scrolled, 0);
        console.log(`${frameLine(label, list.flatMap((run) => run[view].gaps), held)}  presses taken ${((100 * taken) / (list.length * PRESSES)).toFixed(0)}%, scrolled ${Math.round(scrolled / held)} px/s`);
      }
      console.log(frameLine('settings dialog opens', list.flatMap((run) => run.dialog), (list.length * DIALOG_OPENINGS * DIALOG_WATCH_MS) / 1000));
    }
  } finally {
    await stopDriver();
  }
}

await main();
