import { useEffect } from 'react';

function touchesSourceContent(record: MutationRecord): boolean {
  const element = record.target instanceof Element ? record.target : record.target.parentElement;
  return Boolean(element?.closest('.cm-content'));
}

// Typewriter mode for the source editor: its active line is kept in the middle
// of the pane that scrolls it. A typed character or a caret move changes the
// source editor's content (new lines, the active-line class), a click may move
// the caret; the line is centred on the next frame, once the editor has drawn
// it. The WYSIWYG editor centres its caret itself.
export function useTypewriterCentring(area: HTMLElement | null, enabled: boolean): void {
  useEffect(() => {
    if (!area || !enabled) return;
    let frame = 0;
    const centreSoon = () => {
      cancelAnimationFrame(frame);
      frame = requestAnimationFrame(() => {
        area.querySelector('.cm-activeLine')?.scrollIntoView({ block: 'center', behavior: 'smooth' });
      });
    };
    const observer = new MutationObserver((records) => {
      if (records.some(touchesSourceContent)) centreSoon();
    });
    observer.observe(area, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
    area.addEventListener('click', centreSoon);
    return () => {
      observer.disconnect();
      area.removeEventListener('click', centreSoon);
      cancelAnimationFrame(frame);
    };
  }, [area, enabled]);
}
