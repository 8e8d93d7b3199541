// The page's entry. The engine holds back the first paint of a page with as
// little content as the loading placeholder until the page's load ends, and
// the load waits for the page's module scripts to run. With the interface's
// main module as the entry the placeholder would only show once the
// interface was about to render, so this entry only brings the styles and
// starts the main module once the placeholder's frame is out. (A preload of
// the main module beside it gains nothing: the engine fetches the module
// again for the import, and a module preload would compile it before the
// placeholder's paint.)
import './styles/index.css';

// A window that is not shown paints no frame: its interface starts all the
// same, after this long.
const unpaintedStartMs = 1000;

function startInterface(): void {
  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    import('./main').catch((error: unknown) => console.error('The interface did not load:', error));
  };
  requestAnimationFrame(() => setTimeout(start, 0));
  setTimeout(start, unpaintedStartMs);
}

window.addEventListener('load', startInterface, { once: true });
