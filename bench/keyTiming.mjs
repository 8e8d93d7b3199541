// What the browser benchmarks share: the time from a key press in the
// source editor to the first change of the preview after it, medians, and
// the lines that print them.
import os from 'node:os';
import { Key } from 'selenium-webdriver';
import { pollFor, pressCtrl, sourceEditor } from '../tests/e2e/editing.mjs';
import { launch, startDriver, stopDriver } from '../tests/e2e/harness.mjs';
import { benchmarkDocument, documentSize } from './largeDocument.mjs';

// Takes the time of the next keydown, and of the first change of the
// preview after it.
const keyProbe = `
  const probe = (window.__keyProbe = { start: null, end: null });
  const previewPage = document.querySelector('.markdown-preview');
  const observer = new MutationObserver(() => {
    if (probe.start === null || probe.end !== null) return;
    probe.end = performance.now();
    observer.disconnect();
  });
  observer.observe(previewPage, { childList: true, subtree: true, characterData: true });
  window.addEventListener('keydown', () => { probe.start = performance.now(); }, { capture: true, once: true });`;

// `presses` key presses at the end of the source editor's text, after one
// that warms up; answers each one's time in milliseconds.
export async function keyPressTimes(app, presses) {
  await (await app.session.findElement({ css: sourceEditor })).click();
  await pressCtrl(app, Key.END);
  const times = [];
  for (let press = 0; press < presses + 1; press++) {
    await app.script(keyProbe);
    await app.session.actions().sendKeys('x').perform();
    const { start, end } = await pollFor(() => app.script('return window.__keyProbe'), (probe) => probe.end !== null, 'the preview updated', 10_000);
    if (press > 0) times.push(end - start);
  }
  return times;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

export const ms = (value) => `${value.toFixed(1)} ms`;

// The machine's load average over 1, 5 and 15 minutes: other programs slow
// the window and its reference alike, but the figures are read against it.
export const loadAverage = () => os.loadavg().map((value) => value.toFixed(2)).join(' ');

// One figure's line: the median of `times` in milliseconds, against
// `target` when there is one, then every run.
export function report(label, times, target, width = 40) {
  const figure = median(times);
  const verdict = target === undefined ? '' : `   target ≤ ${target} ms: ${figure <= target ? 'within' : 'OVER'}`;
  console.log(`  ${label.padEnd(width)} ${ms(figure).padStart(10)}${verdict}   (runs: ${times.map(ms).join(', ')})`);
}

// The names of the 1 MB documents in the benchmark window: "large.md" and
// two variants of it, so that several large documents can be open at once.
export const largeDocuments = ['large.md', 'large-2.md', 'large-3.md'];

// Runs `body(app, text)` in the real window whose home folder holds the 1 MB
// benchmark document as "large.md" (and its variants under the other
// `largeDocuments` names) beside a small "small.md", once the document's size
// is printed (followed by `note()`). The window and the driver go afterwards,
// also when the body fails.
export async function inLargeDocumentWindow(body, note = () => '') {
  const text = benchmarkDocument();
  const home = Object.fromEntries(largeDocuments.map((name, variant) => [name, variant === 0 ? text : benchmarkDocument(variant)]));
  await startDriver();
  const app = await launch({ home: { ...home, 'small.md': '# Small\n' } });
  try {
    await app.waitForAppRoot();
    console.log(`Document: ${documentSize(text)}${note()}`);
    await body(app, text);
  } finally {
    await app.close();
    await stopDriver();
  }
}
