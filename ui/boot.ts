// The page's entry. The engine holds back the first paint of a page with as
// little content as the loading placeholder until the page's load ends, and
// the load waits for the page's module scripts to run. With the interface's
// main module as the entry the placeholder would only show once the
// interface was about to render, so this entry only brings the styles and
// starts the main module once the placeholder's frame is out. The page
// fetches the main module beside it (a preload), so its download does not
// wait.
import './styles/index.css';

function startInterface(): void {
  requestAnimationFrame(() =>
    setTimeout(() => {
      import('./main').catch((error: unknown) => console.error('The interface did not load:', error));
    }, 0),
  );
}

window.addEventListener('load', startInterface, { once: true });
