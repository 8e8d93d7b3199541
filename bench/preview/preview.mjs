// How fast the source mode's preview follows typing in a long document with
// diagrams and formulas, measured inside the page of the real window.
//
// The document: 10,000 lines of headings and paragraphs, with 20 Mermaid
// flowcharts, 150 inline formulas and 50 display formulas.
//
// Typing: once every diagram and formula is rendered, a real key press at
// the end of the document, sent through WebDriver. A listener on the window
// takes performance.now() at its keydown; a MutationObserver on the preview
// takes it at the first change of the preview after that. The figure is the
// median of the presses. After the presses and the renderers' passes that
// follow them, the benchmark counts the diagrams whose drawing is no longer
// the one shown before the presses: drawn again, which should never happen.
import { forgetShownEditor, newEditorShown, openFromBrowser, pollFor, toolbarButton } from '../../tests/e2e/editing.mjs';
import { launch, startDriver, stopDriver } from '../../tests/e2e/harness.mjs';
import { keyPressTimes, median, ms } from '../keyTiming.mjs';

const LINES = 10_000;
const DIAGRAMS = 20;
const INLINE_FORMULAS = 150;
const DISPLAY_FORMULAS = 50;
const KEY_PRESSES = 20;
const RENDER_LIMIT_MS = 120_000;
const KEY_TARGET_MS = 100;
// Longer than the renderers wait after the last change before a pass.
const PASSES_SETTLE_MS = 1_500;

// One section: a heading and ten paragraphs.
function section(index) {
  const lines = [`## Section ${index}`, ''];
  for (let p = 0; p < 10; p++) lines.push(`Paragraph ${index}.${p} of the preview benchmark, with plain words to read.`, '');
  return lines;
}

function benchmarkDocument() {
  const lines = [];
  // Each diagram takes four lines more than the paragraph it replaces; the
  // end takes three.
  for (let index = 0; lines.length < LINES - 3 - DIAGRAMS * 4; index++) lines.push(...section(index));
  // Formulas and diagrams spread evenly over the paragraphs.
  const paragraphs = lines.flatMap((line, at) => (line.startsWith('Paragraph') ? [at] : []));
  const every = Math.floor(paragraphs.length / (DIAGRAMS + INLINE_FORMULAS + DISPLAY_FORMULAS));
  let diagrams = 0;
  let inline = 0;
  let display = 0;
  paragraphs.forEach((at, k) => {
    if (k % every !== 0) return;
    const n = k / every;
    if (n % 11 === 5 && diagrams < DIAGRAMS) {
      lines[at] = ['```mermaid', 'graph TD', `  A${diagrams}[Start ${diagrams}]-->B${diagrams}{Choice}`, `  B${diagrams}-->C${diagrams}[End]`, '```'].join('\n');
      diagrams++;
    } else if (n % 4 === 3 && display < DISPLAY_FORMULAS) {
      lines[at] = `$$\\sum_{i=1}^{${n}} i^2 = \\frac{${n}(${n}+1)(2 \\cdot ${n}+1)}{6}$$`;
      display++;
    } else if (inline < INLINE_FORMULAS) {
      lines[at] += ` It holds $x_{${n}}^2 + y^2 = r^2$ here.`;
      inline++;
    }
  });
  const text = [...lines, '# The end', '', 'The last line'].join('\n');
  return { text, diagrams, inline, display };
}

const renderedCounts = `
  const page = document.querySelector('.markdown-preview');
  return page && {
    diagrams: page.querySelectorAll('.mermaid-container > svg').length,
    display: page.querySelectorAll('.katex-block').length,
    inline: page.querySelectorAll('p .katex').length,
  };`;

async function main() {
  const { text, diagrams, inline, display } = benchmarkDocument();
  await startDriver();
  const app = await launch({ home: { 'long.md': text, 'small.md': '# Small\n' } });
  try {
    await app.waitForAppRoot();
    console.log(`Document: ${text.split('\n').length.toLocaleString('en-US')} lines, ${diagrams} diagrams, ${inline} inline and ${display} display formulas`);
    await openFromBrowser(app, 'small.md');
    await forgetShownEditor(app);
    await (await toolbarButton(app, '切换到源码模式')).click();
    await newEditorShown(app);
    await openFromBrowser(app, 'long.md', RENDER_LIMIT_MS);
    await pollFor(
      () => app.script(renderedCounts),
      (found) => found?.diagrams === diagrams && found.display === display && found.inline === inline,
      'every diagram and formula rendered',
      RENDER_LIMIT_MS,
    );
    await app.script(`window.__drawn = [...document.querySelectorAll('.markdown-preview .mermaid-container > svg')]`);
    const times = await keyPressTimes(app, KEY_PRESSES);
    const figure = median(times);
    console.log(`Typing, median of ${KEY_PRESSES} presses after one warm-up:`);
    console.log(`  key press to preview updated ${ms(figure).padStart(10)}   target < ${KEY_TARGET_MS} ms: ${figure < KEY_TARGET_MS ? 'within' : 'OVER'}   (runs: ${times.map(ms).join(', ')})`);
    await new Promise((resolve) => setTimeout(resolve, PASSES_SETTLE_MS));
    const redrawn = await app.script(
      `const shown = new Set(document.querySelectorAll('.markdown-preview .mermaid-container > svg'));
       return window.__drawn.filter((svg) => !shown.has(svg)).length;`,
    );
    console.log(`  diagrams drawn again after the presses: ${redrawn} of ${diagrams}${redrawn === 0 ? '' : '   OVER'}`);
  } finally {
    await app.close();
    await stopDriver();
  }
}

await main();
