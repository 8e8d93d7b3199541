import { extractHeadings, type OutlineHeading } from './headings';

// Where the outline meets the editors in the page: the WYSIWYG editor's
// heading elements, the source editor's rendered lines and its pane.

const headingElements = 'h1, h2, h3, h4, h5, h6';
const fallbackLineHeight = 20;

// The shown WYSIWYG editor's root; the editors kept for other documents stay
// hidden in the page.
export function wysiwygRoot(): Element | null {
  return document.querySelector('[data-shown-editor] [data-milkdown-root]');
}

// Every heading element keeps its position, an empty one included, so a
// click finds its own element by `index` again.
export function wysiwygHeadings(root: Element): OutlineHeading[] {
  const headings: OutlineHeading[] = [];
  root.querySelectorAll(headingElements).forEach((element, index) => {
    const text = element.textContent?.trim() ?? '';
    if (text !== '') headings.push({ level: Number(element.tagName[1]), text, lineNum: index, index });
  });
  return headings;
}

function holdsHeading(node: Node): boolean {
  return node instanceof Element && (node.matches(headingElements) || node.querySelector(headingElements) !== null);
}

// Whether a change of the editor's page may change its headings: a heading
// added or removed, alone or inside another block, or a change inside a
// heading. Typing into any other block changes none, and a long document's
// headings are not read again for it.
export function touchesHeadings(records: MutationRecord[]): boolean {
  return records.some((record) => {
    const target = record.target instanceof Element ? record.target : record.target.parentElement;
    if (target?.closest(headingElements)) return true;
    return [...record.addedNodes, ...record.removedNodes].some(holdsHeading);
  });
}

// The `index` of the last heading at or above `line` (from 0); -1 when the
// line lies above the first heading, null without headings.
export function headingAtLine(headings: OutlineHeading[], line: number): number | null {
  if (headings.length === 0) return null;
  let active = -1;
  for (const heading of headings) {
    if (heading.lineNum > line) break;
    active = heading.index;
  }
  return active;
}

export function jumpToHeading(heading: OutlineHeading, sourceMode: boolean): void {
  if (sourceMode) jumpInSource(heading);
  else jumpInWysiwyg(heading);
}

function jumpInWysiwyg(heading: OutlineHeading): void {
  const element = wysiwygRoot()?.querySelectorAll(headingElements)[heading.index];
  element?.scrollIntoView({ behavior: 'smooth', block: 'center' });
}

// The source editor draws only the lines near the visible part of a long
// text; a heading line not drawn is reached by its line number. Only the
// heading's own line counts as drawn: a line that merely mentions its text
// may stand anywhere.
function jumpInSource(heading: OutlineHeading): void {
  const content = document.querySelector<HTMLElement>('.cm-content');
  if (!content) return;
  const line = headingLineShown(content, heading);
  if (line) {
    line.scrollIntoView({ behavior: 'smooth', block: 'center' });
    return;
  }
  const pane = scrollingAncestor(content);
  if (!pane) return;
  const lineHeight = Number.parseFloat(getComputedStyle(content).lineHeight);
  const height = Number.isNaN(lineHeight) ? fallbackLineHeight : lineHeight;
  pane.scrollTop = heading.lineNum * height - pane.clientHeight / 3;
}

function headingLineShown(content: HTMLElement, heading: OutlineHeading): Element | undefined {
  return [...content.querySelectorAll('.cm-line')].find((line) =>
    extractHeadings(line.textContent ?? '').some((found) => found.level === heading.level && found.text === heading.text),
  );
}

function scrollingAncestor(element: HTMLElement): HTMLElement | null {
  for (let node = element.closest('.cm-editor')?.parentElement ?? null; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return null;
}
