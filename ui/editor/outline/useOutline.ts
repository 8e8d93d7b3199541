import { useEffect, useState } from 'react';
import { getDocumentText, getSourceView } from '../document/documentState';
import { extractHeadings, sameHeadings, type OutlineHeading } from './headings';
import { headingAtLine, touchesHeadings, wysiwygHeadings, wysiwygRoot } from './outlineDom';

// The editor needs a moment after a change of document or mode to show it.
const startDelay = 300;
const sourceRescan = 1000;
const caretEvents = ['keyup', 'click', 'mouseup'] as const;

// The active document's headings, kept current while the panel is open: in
// source mode the text is scanned every second, in WYSIWYG mode the editor's
// heading elements on every change of its page content that may touch them,
// and whenever the editor shown is another. The list stays as
// it was until the next scan, and is emptied only when no document is active.
export function useOutlineHeadings(activeFile: string | null, sourceMode: boolean): OutlineHeading[] {
  const [headings, setHeadings] = useState<OutlineHeading[]>([]);
  useEffect(() => {
    const show = (found: OutlineHeading[]) => setHeadings((shown) => (sameHeadings(shown, found) ? shown : found));
    if (!activeFile) {
      setHeadings([]);
      return;
    }
    let rescan: number | undefined;
    let observer: MutationObserver | undefined;
    const start = window.setTimeout(() => {
      if (sourceMode) {
        const collect = () => show(extractHeadings(getDocumentText()));
        collect();
        rescan = window.setInterval(collect, sourceRescan);
        return;
      }
      // The editor of a long document may come later, and the host creates
      // it anew on a reload: the root in the page is looked for again until
      // the panel goes, and a new one is read and watched at once.
      let root: Element | null = null;
      const follow = () => {
        const current = wysiwygRoot();
        if (current === root) return;
        observer?.disconnect();
        root = current;
        if (!current) return;
        const collect = () => show(wysiwygHeadings(current));
        collect();
        observer = new MutationObserver((records) => {
          if (touchesHeadings(records)) collect();
        });
        observer.observe(current, { childList: true, subtree: true, characterData: true });
      };
      follow();
      rescan = window.setInterval(follow, startDelay);
    }, startDelay);
    return () => {
      window.clearTimeout(start);
      window.clearInterval(rescan);
      observer?.disconnect();
    };
  }, [activeFile, sourceMode]);
  return headings;
}

// The `index` of the heading that holds the source editor's caret, -1 above
// the first heading, null in WYSIWYG mode or without headings. The source
// view may register after the mode changes, so every new list looks again.
export function useActiveHeading(headings: OutlineHeading[], activeFile: string | null, sourceMode: boolean): number | null {
  const [active, setActive] = useState<number | null>(null);
  useEffect(() => {
    const view = sourceMode ? getSourceView() : null;
    const find = () => {
      if (!view || headings.length === 0) return setActive(null);
      const { state } = view;
      setActive(headingAtLine(headings, state.doc.lineAt(state.selection.main.head).number - 1));
    };
    find();
    if (!view) return;
    for (const type of caretEvents) view.dom.addEventListener(type, find);
    return () => {
      for (const type of caretEvents) view.dom.removeEventListener(type, find);
    };
  }, [headings, activeFile, sourceMode]);
  return active;
}
