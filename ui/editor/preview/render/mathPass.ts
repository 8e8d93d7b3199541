import type { KatexOptions } from 'katex';
import { loadKatex } from './libraries';
import { displayFormulaOf, inlineFormulaPieces } from './mathDelimiters';
import type { Stopped } from './usePreviewPasses';

type Katex = Awaited<ReturnType<typeof loadKatex>>;

// KaTeX's own output and anything drawn by the diagram renderer are never
// looked into again.
const renderedAround = '.katex, .katex-error, .katex-block, .mermaid-container';
const katexOutput = '.katex, .katex-error';

// The paragraphs that are one display formula and have no typeset copy after
// them yet.
export function displayFormulaParagraphs(preview: Element): HTMLParagraphElement[] {
  return [...preview.querySelectorAll('p')].filter(
    (p) =>
      !p.closest(renderedAround) &&
      displayFormulaOf(p.textContent ?? '') !== null &&
      !p.nextElementSibling?.matches('div.katex-block'),
  );
}

// The elements whose text may hold inline formulas and that hold no KaTeX
// output yet.
export function inlineFormulaElements(preview: Element): HTMLElement[] {
  return [...preview.querySelectorAll<HTMLElement>('p, li, td, th, span')].filter(
    (element) =>
      !element.closest(renderedAround) &&
      (element.textContent ?? '').includes('$') &&
      !element.querySelector(katexOutput),
  );
}

// KaTeX's nodes for a formula, built as DOM nodes: no HTML text is parsed.
// KaTeX shows a formula it cannot read as its source in its error colour.
function typeset(katex: Katex, formula: string, displayMode: boolean): DocumentFragment {
  const holder = document.createElement('span');
  const options: KatexOptions = { displayMode, throwOnError: false, trust: false };
  katex.render(formula, holder, options);
  const nodes = document.createDocumentFragment();
  nodes.append(...holder.childNodes);
  return nodes;
}

function typesetDisplay(katex: Katex, paragraph: HTMLParagraphElement): void {
  const formula = displayFormulaOf(paragraph.textContent ?? '');
  if (formula === null) return;
  try {
    const block = document.createElement('div');
    block.className = 'katex-block';
    block.append(typeset(katex, formula, true));
    paragraph.after(block);
  } catch {
    // The paragraph stays as it is.
  }
}

// The element's content becomes its text with each inline formula typeset;
// the text around the formulas is inserted as text.
function typesetInline(katex: Katex, element: HTMLElement): void {
  const content = document.createDocumentFragment();
  let typesetAny = false;
  for (const piece of inlineFormulaPieces(element.textContent ?? '')) {
    if ('text' in piece) {
      content.append(piece.text);
      continue;
    }
    try {
      content.append(typeset(katex, piece.formula, false));
      typesetAny = true;
    } catch {
      content.append(`$${piece.formula}$`);
    }
  }
  if (typesetAny) element.replaceChildren(content);
}

// Typesets the preview's formulas that are not typeset yet. KaTeX is loaded
// only for a preview whose text has a "$".
export async function typesetMath(preview: HTMLElement, stopped: Stopped): Promise<void> {
  const paragraphs = displayFormulaParagraphs(preview);
  const elements = inlineFormulaElements(preview);
  if (paragraphs.length === 0 && elements.length === 0) return;
  let katex: Katex;
  try {
    katex = await loadKatex();
  } catch {
    return;
  }
  if (stopped()) return;
  // What changed while KaTeX loaded is left to the pass that change asks for.
  for (const paragraph of paragraphs) {
    if (preview.contains(paragraph) && !paragraph.nextElementSibling?.matches('div.katex-block')) {
      typesetDisplay(katex, paragraph);
    }
  }
  for (const element of elements) {
    if (preview.contains(element) && !element.querySelector(katexOutput)) typesetInline(katex, element);
  }
}
