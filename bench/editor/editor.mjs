// How fast the real window shows a large document and follows typing in
// source mode, measured inside the page.
//
// The document: 10,000 lines, about 1 MB, of headings, paragraphs with
// inline marks and links, lists, fenced code and tables.
//
// Opening: a document is opened with a click on its row in the file
// browser, its tab closed before (showing an open document again is
// bench/switching's). In WYSIWYG mode three different 1 MB documents are
// opened in turn, each left open, so that the second opening has one large
// editor kept hidden beneath it and the third two; each opening is printed
// on its own. In source mode the one document is opened after a small one.
// A listener on the window takes
// performance.now() when the click arrives; a check on every animation frame
// takes it again once the editor shows the document: the WYSIWYG editor
// shows the first heading (first screen), then holds the last line and
// takes keys (whole document editable); in source mode, the source editor
// is there and the preview shows the document's start (its first heading), and later the
// preview holds the last heading (the preview fills in slices, one per
// frame, while the window keeps answering).
//
// Reference, in the same run: the page reads the same file through the
// command bridge and puts its text into a bare textarea, laid out down to
// its end: the web view's own editable surface, without either editor.
//
// Typing: in source mode, a real key press sent through WebDriver. A
// listener on the window takes performance.now() at its keydown; a
// MutationObserver on the preview takes it at the first change of the
// preview after that. The figure is the median of the presses.
import path from 'node:path';
import { browserRow, forgetShownEditor, newEditorShown, pollFor, tabs, toolbarButton } from '../../tests/e2e/editing.mjs';
import { inLargeDocumentWindow, keyPressTimes, largeDocuments, loadAverage, median, report } from '../keyTiming.mjs';
import { firstHeading, lastHeading, lastLine } from '../largeDocument.mjs';

const OPEN_RUNS = 5;
const KEY_PRESSES = 20;
const OPEN_LIMIT_MS = 60_000;
const OPEN_TARGET_MS = 1_500;
const FIRST_SCREEN_TARGET_MS = 500;
const KEY_TARGET_MS = 50;

// Takes the time of the next click on the page, and of the first animation
// frame after it in which the editor of `mode` shows the document's end.
const openProbe = `
  const [mode, lastLine, firstHeading, lastHeading, limit] = arguments;
  const headings = () => document.querySelectorAll('.markdown-preview h1, .markdown-preview h2');
  // The editor shown before the click may hold a large document too: only
  // another one counts.
  const before = document.querySelector('[data-shown-editor] .milkdown .editor');
  const editor = () => {
    const shown = document.querySelector('[data-shown-editor] .milkdown .editor');
    return shown === before ? null : shown;
  };
  const started = {
    wysiwyg: () => editor()?.querySelector('h1, h2')?.textContent === firstHeading,
    source: () => document.querySelector('.cm-content') !== null && headings()[0]?.textContent === firstHeading,
  }[mode];
  const shown = {
    wysiwyg: () => {
      const shown = editor();
      return shown !== null && shown.isContentEditable && (shown.lastElementChild?.textContent ?? '').includes(lastLine);
    },
    source: () => {
      if (document.querySelector('.cm-content') === null) return false;
      const all = headings();
      return all.length > 0 && all[all.length - 1].textContent === lastHeading;
    },
  }[mode];
  const probe = (window.__openProbe = { start: null, startShown: null, end: null, failed: null });
  window.addEventListener('click', () => {
    probe.start = performance.now();
    const frame = () => {
      if (probe.startShown === null && started()) probe.startShown = performance.now();
      if (shown()) probe.end = performance.now();
      else if (performance.now() - probe.start > limit) probe.failed = 'not shown in time';
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, { capture: true, once: true });`;

async function probeResult(app, name, limit) {
  return pollFor(
    () => app.script(`return window[arguments[0]]`, name),
    (probe) => probe !== null && (probe.end !== null || probe.failed !== null),
    name,
    limit,
  );
}

// Milliseconds from the click on `name`'s row to the document shown whole,
// and to its start shown in source mode.
async function timeOpening(app, name, mode) {
  await app.script(openProbe, mode, lastLine, firstHeading, lastHeading, OPEN_LIMIT_MS);
  await (await browserRow(app, name)).click();
  const probe = await probeResult(app, '__openProbe', OPEN_LIMIT_MS + 5_000);
  if (probe.failed) throw new Error(`${name}: ${probe.failed}`);
  return { whole: probe.end - probe.start, start: probe.startShown === null ? null : probe.startShown - probe.start };
}

// Closes the tab of `name` when it is open; the editor kept for it goes too.
async function closeTab(app, name) {
  await app.script(`document.querySelector(arguments[0])?.click()`, `button[aria-label="Close ${name}"]`);
  await pollFor(() => tabs(app), ({ labels }) => !labels.includes(name), `${name} closed`);
}

// Another document first, and the large ones' tabs closed, so that each
// large one loads anew instead of showing the editor kept for it.
async function fromSmallDocument(app) {
  await forgetShownEditor(app);
  await (await browserRow(app, 'small.md')).click();
  await newEditorShown(app);
  for (const name of largeDocuments) await closeTab(app, name);
}

async function openedTimes(app, mode) {
  const times = [];
  for (let run = 0; run < OPEN_RUNS + 1; run++) {
    await fromSmallDocument(app);
    const time = await timeOpening(app, 'large.md', mode);
    if (run > 0) times.push(time);
  }
  return times;
}

// The large documents opened one after the other and left open: the times of
// the first opening, of the second, and of the third.
async function openedInTurn(app) {
  const times = largeDocuments.map(() => []);
  for (let run = 0; run < OPEN_RUNS + 1; run++) {
    await fromSmallDocument(app);
    for (const [index, name] of largeDocuments.entries()) {
      const time = await timeOpening(app, name, 'wysiwyg');
      if (run > 0) times[index].push(time);
    }
  }
  return times;
}

const textareaReference = `
  const [file, done] = arguments;
  (async () => {
    const start = performance.now();
    const reply = await window.webkit.messageHandlers.norvane.postMessage({
      cmd: 'read_file_with_encoding',
      payload: JSON.stringify({ path: file, encoding: null }),
    });
    const area = document.createElement('textarea');
    area.style.cssText = 'position: fixed; left: 0; top: 0; width: 50vw; height: 50vh; z-index: 9999';
    document.body.append(area);
    area.value = JSON.parse(reply).value.content;
    // Reading the scroll height lays the whole text out.
    area.scrollTop = area.scrollHeight;
    const time = performance.now() - start;
    area.remove();
    return time;
  })().then(done, (error) => done({ error: String(error) }));`;

async function referenceTimes(app, file) {
  const times = [];
  for (let run = 0; run < OPEN_RUNS + 1; run++) {
    const time = await app.session.executeAsyncScript(textareaReference, file);
    if (typeof time !== 'number') throw new Error(`reference: ${time.error}`);
    if (run > 0) times.push(time);
  }
  return times;
}

await inLargeDocumentWindow(async (app) => {
  console.log(`Opening from the file browser, median of ${OPEN_RUNS} runs after one warm-up; typing, median of ${KEY_PRESSES} presses:`);
  const reference = await referenceTimes(app, path.join(app.home, 'large.md'));
  report('reference: bridge read into a textarea', reference);
  const inTurn = await openedInTurn(app);
  const kept = ['none kept', 'one large editor kept', 'two kept'];
  for (const [index, times] of inTurn.entries()) {
    console.log(`  opening ${index + 1} of 3 in WYSIWYG (${kept[index]}):`);
    report('  first screen shown', times.map((time) => time.start), FIRST_SCREEN_TARGET_MS);
    report('  whole document editable', times.map((time) => time.whole), OPEN_TARGET_MS);
  }
  const wysiwyg = inTurn.flat();
  await forgetShownEditor(app);
  await (await toolbarButton(app, '切换到源码模式')).click();
  await newEditorShown(app);
  const source = await openedTimes(app, 'source');
  report('open, source editor, preview started', source.map((time) => time.start), OPEN_TARGET_MS);
  report('  preview complete', source.map((time) => time.whole));
  const ratio = (times) => (median(times.map((time) => time.whole)) / median(reference)).toFixed(1);
  console.log(`  ratios to the reference: WYSIWYG (all openings) ${ratio(wysiwyg)}x, source ${ratio(source)}x`);
  report('key press to preview updated', await keyPressTimes(app, KEY_PRESSES), KEY_TARGET_MS);
  console.log(`Load average at the end: ${loadAverage()}`);
}, () => `; load average ${loadAverage()}`);
