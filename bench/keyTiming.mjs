// What the browser benchmarks share: the time from a key press in the
// source editor to the first change of the preview after it, and medians.
import { Key } from 'selenium-webdriver';
import { pollFor, pressCtrl, sourceEditor } from '../tests/e2e/editing.mjs';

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
