import { useEffect } from 'react';

// How long the area stays unchanged before a pass runs, in ms.
const settleTime = 300;

// Tells a pass that waits whether its host has gone meanwhile.
export type Stopped = () => boolean;

export type PreviewPass = (preview: HTMLElement, stopped: Stopped) => Promise<void>;

// Runs `pass` over the preview inside `area` once at once, and again each
// time the preview has been still for a moment after a change, until the
// area goes. Passes of one hook run one after another; a change during a pass
// asks for one more after it.
export function usePreviewPasses(area: HTMLElement | null, pass: PreviewPass, watchText: boolean): void {
  useEffect(() => {
    if (!area) return;
    let stopped = false;
    let running = false;
    let again = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const run = async () => {
      if (running) {
        again = true;
        return;
      }
      running = true;
      try {
        do {
          again = false;
          const preview = area.querySelector<HTMLElement>('.markdown-preview');
          if (preview) await pass(preview, () => stopped);
        } while (again && !stopped);
      } finally {
        running = false;
      }
    };
    const observer = new MutationObserver(() => {
      clearTimeout(timer);
      timer = setTimeout(() => void run(), settleTime);
    });
    // Only the preview is watched, never the editors beside it: watching a
    // WYSIWYG editor's or a source editor's whole tree made every change
    // of theirs cost the page. The preview comes and goes with source mode,
    // so it is looked for again now and then.
    let watched: Element | null = null;
    const follow = () => {
      const preview = area.querySelector('.markdown-preview');
      if (preview === watched) return;
      observer.disconnect();
      watched = preview;
      if (!preview) return;
      observer.observe(preview, { subtree: true, childList: true, characterData: watchText });
      void run();
    };
    follow();
    const looking = setInterval(follow, settleTime);
    void run();
    return () => {
      stopped = true;
      observer.disconnect();
      clearInterval(looking);
      clearTimeout(timer);
    };
  }, [area, pass, watchText]);
}
