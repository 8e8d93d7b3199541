// The page's entry. The engine holds back the first paint of a page with as
// little content as the loading placeholder until the page's load ends, and
// the load waits for the page's module scripts and style sheets. With the
// interface's main module as the entry the placeholder would only show once
// the interface was about to render, and the interface's style sheet in the
// page cost the placeholder's first style pass some 50 ms (all of the
// sheet's rules), which its own few inline rules do not need. So this entry
// brings little and holds up nothing: as soon as it runs it asks for the
// texts the journal kept and starts fetching the main module (a module
// imported this way does not hold up the load), so that both answers come
// while the placeholder paints; once the placeholder's frame is out it
// starts the styles, and the main module renders once they are in. (Module
// preloads gain nothing here: the engine fetches a module again for its
// import, and a module preload in the page would compile its module before
// the placeholder's paint.)
import { askJournalEntries } from './editor/document/journalEntries';
import { loadInterfaceStyles } from './interfaceStyles';

// A window that is not shown paints no frame: its styles load all the same,
// after this long.
const unpaintedStartMs = 1000;

function startStyles(): void {
  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    // A sheet that fails to load is the main module's to report.
    loadInterfaceStyles().catch(() => {});
  };
  requestAnimationFrame(() => setTimeout(start, 0));
  setTimeout(start, unpaintedStartMs);
}

askJournalEntries();
import('./main').catch((error: unknown) => console.error('The interface did not load:', error));
window.addEventListener('load', startStyles, { once: true });
