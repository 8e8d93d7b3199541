import { EditorView } from '@codemirror/view';
import { getSourceView } from '../document/documentState';
import { extractHeadings, type OutlineHeading } from './headings';

// Where the outline meets the editors in the page: the WYSIWYG editor's
// heading elements, and the source editor's view of its lines.

const headingElements = 'h1, h2, h3, h4, h5, h6';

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

// The source editor knows where each of its lines lies, wrapped ones and
// those it has not drawn included: it is asked to bring the heading's line
// to the middle of its pane, rather than the pane being moved by a line
// count that takes every line for one row.
function jumpInSource(heading: OutlineHeading): void {
  const view = getSourceView();
  if (!view) return;
  const { doc } = view.state;
  const lineNum = Math.min(headingLineIn(doc.toString(), heading) ?? heading.lineNum, doc.lines - 1);
  view.dispatch({ effects: EditorView.scrollIntoView(doc.line(lineNum + 1).from, { y: 'center' }) });
}

// The heading's line (from 0) in the text as it is now: the list is read
// once a second, so lines typed above the heading since then may have moved
// it. Its place among the headings, or else the first heading like it; null
// when the text holds none like it.
export function headingLineIn(text: string, heading: OutlineHeading): number | null {
  const found = extractHeadings(text);
  const alike = (other: OutlineHeading | undefined) => other?.level === heading.level && other.text === heading.text;
  return (alike(found[heading.index]) ? found[heading.index] : found.find(alike))?.lineNum ?? null;
}
