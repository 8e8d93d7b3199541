// How the WYSIWYG editor follows typing in the 1 MB benchmark document, in
// the real window, with the editors of two other 1 MB documents kept hidden
// beneath it, against a bare contenteditable holding the same DOM alone.
//
// Each press is a real key press sent through WebDriver, at the end of the
// document's last paragraph and at the end of a paragraph in its middle.
//
// Keydown → painted: from the keydown (its event time stamp, which counts
// the time the event waited for a busy page) to the end of the frame that
// paints the character. A MutationObserver notes when the typed block holds
// one more character; the next animation frame is the one that draws it, and
// a message posted from that frame's callback runs once the frame's style,
// layout and paint are done.
//
// Longest frame: an animation-frame loop runs for the second after the
// keydown; the longest gap between two of its frames (or between the
// keydown and the first) is the longest the page went without drawing. The
// editor reports its Markdown after a pause in the edits, within that
// second, so its cost shows there. After the last press the loop runs again
// until the auto save has written the document.
//
// Reference, in the same run: a deep copy of the editor's DOM, a plain
// contenteditable with the editor's classes (so the same style sheet and
// layout), shown in the editor's place while the editor is hidden, and typed
// into the same way, in rounds that alternate with the editor's. During its
// rounds the kept editors are taken out of the page's layout (display: none),
// so the reference is the bare surface alone and whatever the kept editors
// cost the shown one counts against the editor.
//
// Load from other programs slows both alike; the load average is printed.
import { browserRow, newEditorShown, forgetShownEditor, pollFor, statusText, wysiwygEditor } from '../../tests/e2e/editing.mjs';
import { inLargeDocumentWindow, largeDocuments, loadAverage, median, ms } from '../keyTiming.mjs';
import { lastLine } from '../largeDocument.mjs';

// Presses at each place: rounds of the reference then the editor, so that a
// change in the machine's load meanwhile weighs on both alike.
const ROUNDS = 4;
const PRESSES_PER_ROUND = 5;
const FRAME_WINDOW_MS = 1_000;
const OPEN_LIMIT_MS = 60_000;
const RATIO_TARGET = 1.3;
// The longest frame after a key, against the reference's own in the same run.
const FRAME_RATIO_TARGET = 1.1;
const FRAME_TARGET_MS = 50;
const surfaces = {
  editor: '[data-shown-editor] .milkdown:not([data-typing-reference]) .editor',
  reference: '[data-typing-reference] .editor',
};

// A plain contenteditable copy of the shown editor's DOM, hidden beside it.
const makeReference = `
  const editor = document.querySelector('[data-shown-editor] .milkdown');
  const copy = editor.cloneNode(true);
  copy.dataset.typingReference = '';
  copy.querySelectorAll('[data-milkdown-root]').forEach((element) => element.removeAttribute('data-milkdown-root'));
  copy.style.display = 'none';
  editor.after(copy);`;

// Shows the editor or its copy in the same place, the other one hidden (and
// for the copy the kept editors out of the layout too), and lays it out
// before the first press.
const showSurface = `
  const [reference] = arguments;
  const editor = document.querySelector('[data-shown-editor] .milkdown:not([data-typing-reference])');
  const copy = document.querySelector('[data-typing-reference]');
  editor.style.display = reference ? 'none' : '';
  copy.style.display = reference ? '' : 'none';
  for (const kept of document.querySelectorAll('[data-scroll-wrapper]:not([data-shown-editor])')) kept.style.display = reference ? 'none' : '';
  return (reference ? copy : editor).offsetHeight;`;

// Puts the caret at the end of the last text of the block `place` names,
// scrolled to the middle of the pane, and keeps the block for the probe.
const placeCaret = `
  const [selector, place] = arguments;
  const surface = document.querySelector(selector);
  const blocks = surface.children;
  let index = place === 'end' ? blocks.length - 1 : Math.floor(blocks.length / 2);
  while (blocks[index].tagName !== 'P') index += 1;
  const block = blocks[index];
  const walker = document.createTreeWalker(block, NodeFilter.SHOW_TEXT);
  let text = null;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) text = node;
  block.scrollIntoView({ block: 'center' });
  surface.focus({ preventScroll: true });
  document.getSelection().collapse(text, text.length);
  window.__typingBlock = { surface, index };
  return block.textContent;`;

// Takes the times of the next keydown, of the frame painting the character
// and of the longest frame in the `windowMs` after the keydown.
const pressProbe = `
  const [windowMs] = arguments;
  const { surface, index } = window.__typingBlock;
  const before = surface.children[index].textContent.length;
  const probe = (window.__typingProbe = { start: null, keydown: null, inDom: null, frame: null, painted: null, longest: 0, later: 0, laterAt: 0, done: false });
  const observer = new MutationObserver(() => {
    if (probe.start === null || surface.children[index].textContent.length <= before) return;
    observer.disconnect();
    probe.inDom = performance.now();
    requestAnimationFrame(() => {
      probe.frame = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => (probe.painted = performance.now());
      channel.port2.postMessage(null);
    });
  });
  observer.observe(surface, { childList: true, subtree: true, characterData: true });
  window.addEventListener('keydown', (event) => {
    const now = performance.now();
    probe.keydown = now;
    // A time stamp from another clock than performance.now() is not used.
    probe.start = event.timeStamp > now - 5000 && event.timeStamp <= now ? event.timeStamp : now;
    let last = probe.start;
    const frame = () => {
      const time = performance.now();
      probe.longest = Math.max(probe.longest, time - last);
      // Frames after the one that painted the character.
      if (probe.painted !== null && last >= probe.painted && time - last > probe.later) {
        probe.later = time - last;
        probe.laterAt = last - probe.start;
      }
      last = time;
      if (time - probe.start < windowMs) requestAnimationFrame(frame);
      else probe.done = true;
    };
    requestAnimationFrame(frame);
  }, { capture: true, once: true });`;

// The longest frame until the status bar says the document was auto-saved.
const saveProbe = `
  document.getElementById('save-status').textContent = '';
  const probe = (window.__saveProbe = { longest: 0, done: false });
  let last = performance.now();
  const frame = () => {
    const time = performance.now();
    probe.longest = Math.max(probe.longest, time - last);
    last = time;
    if ((document.getElementById('save-status')?.textContent ?? '').startsWith('已自动保存')) probe.done = true;
    else requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

// `presses` presses at `place` after one that warms up (kept as `first`).
async function typeAt(app, surface, place, presses) {
  const shown = await app.script(placeCaret, surface, place);
  const times = [];
  for (let press = 0; press < presses + 1; press++) {
    await app.script(pressProbe, FRAME_WINDOW_MS);
    await app.session.actions().sendKeys('x').perform();
    const probe = await pollFor(
      () => app.script('return window.__typingProbe'),
      (found) => found.done && found.painted !== null,
      `press ${press} at the ${place} painted`,
      20_000,
    );
    const figures = {
      painted: probe.painted - probe.start,
      longest: probe.longest,
      later: probe.later,
      laterAt: probe.laterAt,
      inDom: probe.inDom - probe.keydown,
      frame: probe.frame - probe.inDom,
      drawn: probe.painted - probe.frame,
    };
    // The first press only warms up, except that the first one after opening
    // is what a user meets first: it is shown on its own.
    if (press > 0) times.push(figures);
    else times.first = figures;
  }
  const typed = await app.script(`const { surface, index } = window.__typingBlock; return surface.children[index].textContent`);
  if (typed !== shown + 'x'.repeat(presses + 1)) throw new Error(`the ${place} block does not hold what was typed: …${typed.slice(-40)}`);
  return times;
}

async function autoSaveFrame(app) {
  await app.script(saveProbe);
  const probe = await pollFor(() => app.script('return window.__saveProbe'), (found) => found.done, 'the auto save', 30_000);
  return probe.longest;
}

function report(place, editor, reference) {
  const figure = (presses, key) => median(presses.map((press) => press[key]));
  const worst = (presses) => Math.max(...presses.map((press) => press.longest));
  const over = (presses) => presses.filter((press) => press.longest > FRAME_TARGET_MS).length;
  const ratio = figure(editor, 'painted') / figure(reference, 'painted');
  console.log(`  at the ${place}:`);
  for (const [label, presses] of [['editor', editor], ['reference', reference]]) {
    console.log(
      `    ${label.padEnd(10)} keydown → painted ${ms(figure(presses, 'painted')).padStart(9)}` +
        `   longest frame in the next second: median ${ms(figure(presses, 'longest')).padStart(9)}, worst ${ms(worst(presses))}, ${over(presses)} of ${presses.length} over ${FRAME_TARGET_MS} ms`,
    );
  }
  // Where the time goes: the page's handling of the key until the block
  // holds the character, the wait for the next frame, that frame's drawing;
  // and the longest frame after the painted one, with when it began.
  for (const [label, presses] of [['editor', editor], ['reference', reference]]) {
    const parts = [
      ['handled', 'inDom'],
      ['to the frame', 'frame'],
      ['drawn', 'drawn'],
      ['longest later frame', 'later'],
    ].map(([name, key]) => `${name} ${ms(figure(presses, key))}`);
    console.log(`    ${label.padEnd(10)} ${parts.join(', ')} at +${ms(figure(presses, 'laterAt'))}`);
  }
  const frames = figure(editor, 'longest') / figure(reference, 'longest');
  console.log(`    keydown → painted, ratio ${ratio.toFixed(2)}   target ≤ ${RATIO_TARGET}: ${ratio <= RATIO_TARGET ? 'within' : 'OVER'}`);
  console.log(`    longest frame (medians), ratio ${frames.toFixed(2)}   target ≤ ${FRAME_RATIO_TARGET}: ${frames <= FRAME_RATIO_TARGET ? 'within' : 'OVER'}`);
}

// Opens `name` from the file browser and waits until its whole text is in
// the editor.
async function openWhole(app, name) {
  await forgetShownEditor(app);
  await (await browserRow(app, name)).click();
  await newEditorShown(app, OPEN_LIMIT_MS);
  await pollFor(
    () => app.script(`return document.querySelector(arguments[0])?.lastElementChild?.textContent ?? ''`, wysiwygEditor),
    (last) => last.includes(lastLine),
    `the whole of ${name} in the editor`,
    OPEN_LIMIT_MS,
  );
}

await inLargeDocumentWindow(async (app) => {
  // The other two large documents first: their editors stay kept, hidden.
  const [typedIn, ...kept] = largeDocuments;
  for (const name of [...kept, typedIn]) await openWhole(app, name);
  const keptCount = await app.script(`return document.querySelectorAll('[data-scroll-wrapper]:not([data-shown-editor]) .milkdown').length`);
  if (keptCount !== kept.length) throw new Error(`${keptCount} editors kept hidden, not ${kept.length}`);
  const presses = ROUNDS * PRESSES_PER_ROUND;
  console.log(`Typing in the WYSIWYG editor with ${keptCount} large editors kept hidden, ${presses} presses at each place in ${ROUNDS} rounds, each after one warm-up; medians:`);
  const { first } = await typeAt(app, surfaces.editor, 'end', 0);
  console.log(`  the first press after opening: keydown → painted ${ms(first.painted)}, longest frame in the next second ${ms(first.longest)}`);
  await app.script(makeReference);
  const times = { editor: {}, reference: {} };
  const saves = [];
  for (const place of ['end', 'middle']) {
    for (const surface of ['editor', 'reference']) times[surface][place] = [];
    for (let round = 0; round < ROUNDS; round++) {
      for (const surface of ['reference', 'editor']) {
        await app.script(showSurface, surface === 'reference');
        times[surface][place].push(...(await typeAt(app, surfaces[surface], place, PRESSES_PER_ROUND)));
      }
    }
    // The editor is shown, its last edit not saved yet.
    saves.push(await autoSaveFrame(app));
  }
  for (const place of ['end', 'middle']) report(place, times.editor[place], times.reference[place]);
  console.log(`  longest frame from the last press until the auto save wrote: ${saves.map(ms).join(', ')}   target ≤ ${FRAME_TARGET_MS} ms: ${Math.max(...saves) <= FRAME_TARGET_MS ? 'within' : 'OVER'}`);
  console.log(`Load average at the end: ${loadAverage()}`);
  if (!(await statusText(app, 'save-status'))?.startsWith('已自动保存')) throw new Error('the typed text was not auto-saved');
}, () => `; load average ${loadAverage()}`);
