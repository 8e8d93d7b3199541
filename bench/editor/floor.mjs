// The floor the web view itself sets for the 1 MB document's DOM in the
// WYSIWYG editor, printed beside the program's own opening of it.
//
// The program's figure: the document opened once from the file browser,
// from the click to the whole document editable. Then its finished editable
// element (innerHTML), its ProseMirror document and the page's stylesheets
// are taken, and a small document is shown in its place (the large one's
// editor kept hidden, as its schema draws through that editor's context).
// The same DOM is set in one go into an overlay the size of the editor's
// scroll area in the same window (same size, same painting mode), under the
// editor's ancestors' classes, in variants:
//   (a) with the page's own CSS: the floor;
//   (b) in a shadow root with all of the page's CSS, with it less the
//       framework's custom-property fallback on every element, with only
//       the editor's rules, and with none: the CSS's share (a shadow root
//       costs style work of its own: these compare among themselves);
//   (c) with fewer elements: without the code highlighting's spans, with
//       the soft breaks' non-editable spans as <br>, without any inline
//       element: the elements' share;
//   (d) built by ProseMirror alone (prosemirror-view with the editor's
//       schema, no Milkdown plugins, no decorations) in one
//       EditorState.create: the view's own cost;
//   (e) with the page's CSS and one property of the text overridden, or the
//       soft breaks' spans left editable: which rules cost; and with the
//       system's sans-serif in place of the web fonts, which looks otherwise
//       but tells the fonts' share.
// Each variant prints its times from the start (median of RUNS, in
// alternating order): the HTML parsed or the view built, styled (a computed
// style read), laid out (a read of offsetHeight), and the next paint.
//
// Run as `taskset -c 5-7 node bench/editor/floor.mjs`; NORVANE_BIN names
// the executable (build/norvane by default), RUNS the rounds (3), VARIANTS
// a pattern of the variants' names to run.
import path from 'node:path';
import { build } from 'vite';
import { browserRow, forgetShownEditor, newEditorShown, pollFor } from '../../tests/e2e/editing.mjs';
import { inLargeDocumentWindow, loadAverage, median } from '../keyTiming.mjs';
import { lastLine } from '../largeDocument.mjs';

process.env.NORVANE_BIN ??= path.resolve(import.meta.dirname, '../../build/norvane');
const RUNS = Number(process.env.RUNS ?? 3);
const OPEN_LIMIT_MS = 120_000;

// prosemirror-state and prosemirror-view as the page's editor has them,
// bundled into a script the page can run: the page's own are inside its
// chunks.
async function proseMirrorScript() {
  const output = await build({
    configFile: false,
    logLevel: 'silent',
    root: path.resolve(import.meta.dirname, '../..'),
    build: { write: false, minify: false, lib: { entry: path.join(import.meta.dirname, 'floorProseMirror.mjs'), formats: ['iife'], name: 'floorProseMirror' } },
  });
  return (Array.isArray(output) ? output[0] : output).output[0].code;
}

// Click to the whole document editable.
const openProbe = `
  const [lastLine] = arguments;
  const probe = (window.__floorOpen = { start: null, end: null });
  window.addEventListener('click', () => {
    probe.start = performance.now();
    const frame = () => {
      const editor = document.querySelector('[data-shown-editor] .milkdown .editor');
      if (editor?.isContentEditable && (editor.lastElementChild?.textContent ?? '').includes(lastLine)) probe.end = performance.now();
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  }, { capture: true, once: true });`;

// Keeps what the variants need in window.__floor and answers the element
// count and whether the custom-property fallback applies here.
const takeDocument = `
  const editor = document.querySelector('[data-shown-editor] .milkdown .editor');
  const wrapper = editor.closest('[data-scroll-wrapper]');
  const box = wrapper.getBoundingClientRect();
  const rules = (list) => [...list].flatMap((rule) => (rule.cssRules && !rule.selectorText ? rules(rule.cssRules) : [rule]));
  const sheets = [...document.styleSheets];
  const cssOf = (keep) => sheets.flatMap((sheet) => [...sheet.cssRules].filter(keep).map((rule) => rule.cssText)).join('\\n');
  const editorRule = (rule) => /milkdown|ProseMirror/.test(rule.selectorText ?? '');
  const fallback = (rule) => rule.name === 'properties' && rule.cssRules !== undefined;
  const template = document.createElement('template');
  template.innerHTML = editor.innerHTML;
  const transformed = (change) => {
    const copy = template.content.cloneNode(true);
    change(copy);
    const holder = document.createElement('div');
    holder.append(copy);
    return { html: holder.innerHTML, elements: holder.querySelectorAll('*').length };
  };
  const unwrap = (root, selector) => { for (const element of [...root.querySelectorAll(selector)].reverse()) element.replaceWith(...element.childNodes); };
  const breaksAsBr = (root) => { for (const element of root.querySelectorAll('span[data-type="hardbreak"]')) element.replaceWith(document.createElement('br')); };
  window.__floor = {
    box: { left: box.left, top: box.top, width: box.width, height: box.height },
    wrapperStyle: wrapper.getAttribute('style'),
    doc: editor.pmViewDesc.node,
    css: {
      all: cssOf(() => true),
      withoutFallback: cssOf((rule) => !fallback(rule)),
      editorOnly: sheets.flatMap((sheet) => rules(sheet.cssRules).filter(editorRule).map((rule) => rule.cssText)).join('\\n'),
      none: '',
    },
    html: {
      whole: { html: editor.innerHTML, elements: editor.querySelectorAll('*').length },
      noHighlight: transformed((root) => unwrap(root, 'span.token')),
      breaksAsBr: transformed(breaksAsBr),
      breaksEditable: transformed((root) => { for (const element of root.querySelectorAll('span[data-type="hardbreak"]')) element.removeAttribute('contenteditable'); }),
      noInline: transformed((root) => { breaksAsBr(root); unwrap(root, 'span.token, strong, em, a, p code, th code, td code'); }),
    },
  };
  return {
    elements: Object.fromEntries(Object.entries(window.__floor.html).map(([name, { elements }]) => [name, elements])),
    fallbackApplies: CSS.supports('((-webkit-hyphens:none)) and (not (margin-trim:block))'),
    cssLength: Object.fromEntries(Object.entries(window.__floor.css).map(([name, text]) => [name, text.length])),
  };`;

// One variant in an overlay over the editor's place: `html` names the DOM,
// `css` the stylesheet of a shadow root (null: in the page, with its CSS),
// `view` builds it with ProseMirror instead. Answers the times from the
// start: built, styled, laid out, painted.
const measure = `
  const [{ html, css, view, rules }, done] = arguments;
  const floor = window.__floor;
  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  (async () => {
    const host = document.createElement('div');
    const { left, top, width, height } = floor.box;
    host.style.cssText = 'position: fixed; left: ' + left + 'px; top: ' + top + 'px; width: ' + width + 'px; height: ' + height + 'px; z-index: 9999; contain: strict; background: white';
    let root = host;
    if (css !== null) {
      root = host.attachShadow({ mode: 'open' });
      const style = document.createElement('style');
      style.textContent = floor.css[css];
      root.append(style);
    }
    const wrapper = document.createElement('div');
    wrapper.setAttribute('style', floor.wrapperStyle);
    wrapper.innerHTML = '<div class="h-full w-full bg-editor-surface"><div data-milkdown-root="true"><div class="milkdown"></div></div></div>';
    root.append(wrapper);
    host.className = 'floor-host';
    const extra = document.createElement('style');
    extra.textContent = rules;
    document.head.append(extra);
    document.body.append(host);
    const place = wrapper.querySelector('.milkdown');
    host.offsetHeight;
    await frame();
    const start = performance.now();
    let editor, proseView = null;
    if (view) {
      const { EditorState, EditorView } = window.floorProseMirror;
      proseView = new EditorView(place, { state: EditorState.create({ doc: floor.doc }), attributes: { class: 'editor', role: 'textbox', translate: 'no' } });
      editor = proseView.dom;
    } else {
      editor = document.createElement('div');
      Object.assign(editor, { className: 'ProseMirror editor', contentEditable: 'true', translate: false });
      editor.setAttribute('role', 'textbox');
      const template = document.createElement('template');
      template.innerHTML = floor.html[html].html;
      editor.append(template.content);
      place.append(editor);
    }
    const built = performance.now();
    getComputedStyle(editor.lastElementChild).color;
    const styled = performance.now();
    editor.offsetHeight;
    const laidOut = performance.now();
    await frame();
    const painted = performance.now();
    const elements = editor.querySelectorAll('*').length;
    proseView?.destroy();
    host.remove();
    extra.remove();
    await frame();
    return { built: built - start, styled: styled - start, laidOut: laidOut - start, painted: painted - start, elements };
  })().then(done, (error) => done({ error: String(error) }));`;

// `html` names the DOM (the whole one by default), `css` the shadow root's
// stylesheet (none: in the page, with its CSS), `view` has ProseMirror build
// it, `rules` adds CSS to the page meanwhile.
const overridden = (declarations) => `.floor-host .ProseMirror { ${declarations} }`;
const chosen = new RegExp(process.env.VARIANTS ?? '.');
const variants = [
  { name: '(a) page CSS, whole DOM: the floor' },
  { name: '(b) shadow root, all the CSS', css: 'all' },
  { name: '(b) shadow root, CSS less the fallback', css: 'withoutFallback' },
  { name: "(b) shadow root, the editor's rules", css: 'editorOnly' },
  { name: '(b) shadow root, no CSS', css: 'none' },
  { name: '(c) page CSS, no highlight spans', html: 'noHighlight' },
  { name: '(c) page CSS, soft breaks as <br>', html: 'breaksAsBr' },
  { name: '(c) page CSS, no inline elements', html: 'noInline' },
  { name: '(d) ProseMirror alone, page CSS', view: true },
  { name: '(e) ligatures as the font has them', rules: overridden('font-variant-ligatures: normal; font-feature-settings: normal') },
  { name: '(e) white-space: pre-wrap', rules: overridden('white-space: pre-wrap') },
  { name: '(e) both of these', rules: overridden('white-space: pre-wrap; font-variant-ligatures: normal; font-feature-settings: normal') },
  { name: '(e) soft breaks editable', html: 'breaksEditable' },
  { name: '(e) no optical sizing', rules: '.floor-host .ProseMirror, .floor-host .ProseMirror * { font-optical-sizing: none }' },
  { name: '(e) one font, no fallback', rules: overridden('font-family: "DM Sans"') },
  // Another look, to tell the web fonts' share.
  { name: "(e) the system's sans-serif throughout", rules: '.floor-host .ProseMirror, .floor-host .ProseMirror * { font-family: sans-serif !important }' },
].filter(({ name }) => chosen.test(name));

async function openedIn(app) {
  await app.script(openProbe, lastLine);
  await (await browserRow(app, 'large.md')).click();
  const probe = await pollFor(() => app.script('return window.__floorOpen'), (seen) => seen.end !== null, 'large.md editable', OPEN_LIMIT_MS);
  return probe.end - probe.start;
}

const figure = (values) => `${Math.round(median(values))}`.padStart(6);

await inLargeDocumentWindow(async (app) => {
  const program = await openedIn(app);
  const openingLoad = loadAverage();
  const taken = await app.script(takeDocument);
  await app.script(`${await proseMirrorScript()}\nwindow.floorProseMirror = floorProseMirror;`);
  await forgetShownEditor(app);
  await (await browserRow(app, 'small.md')).click();
  await newEditorShown(app);

  const times = variants.map(() => []);
  for (let run = 0; run < RUNS; run++) {
    const order = variants.map((_, index) => index);
    if (run % 2) order.reverse();
    for (const index of order) {
      const { html = 'whole', css = null, view = false, rules = '' } = variants[index];
      const time = await app.session.executeAsyncScript(measure, { html, css, view, rules });
      if (time.error) throw new Error(`${variants[index].name}: ${time.error}`);
      times[index].push(time);
    }
  }
  console.log(`Elements: ${JSON.stringify(taken.elements)}; the custom-property fallback applies: ${taken.fallbackApplies}`);
  console.log(`Median of ${RUNS} runs, ms from the start:          built  styled laidout painted elements`);
  for (const [index, { name }] of variants.entries()) {
    const runs = times[index];
    const columns = ['built', 'styled', 'laidOut', 'painted'].map((key) => figure(runs.map((time) => time[key])));
    console.log(`  ${name.padEnd(43)} ${columns.join('  ')}  ${runs[0].elements}`);
  }
  const floor = times[0] && median(times[0].map((time) => time.painted));
  const against = variants[0]?.name.startsWith('(a)') ? `, ${(program / floor).toFixed(1)}x the floor` : '';
  console.log(`The program, click to whole document editable: ${Math.round(program)} ms${against} (load average at the opening ${openingLoad})`);
  console.log(`Load average at the end: ${loadAverage()}`);
});
