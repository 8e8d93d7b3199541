import sheetAddress from './styles/index.css?url';

// The interface's style sheet, added by a link of its own once the loading
// placeholder is out (the page's entry starts it): in the page from the
// start, its rules would cost the placeholder's first style pass. A link
// rather than a module that imports the sheet: such a module is fetched only
// once the sheet is in, one more answer to wait for. Once the sheet is in,
// the page's styles are resolved at once, so that the engine compiles the
// sheet's rules while the main module is still on its way, rather than in
// the interface's first frame.
let settle: { resolve: () => void; reject: (error: Error) => void };
const stylesIn = new Promise<void>((resolve, reject) => {
  settle = { resolve, reject };
});
let started = false;

export function loadInterfaceStyles(): Promise<void> {
  if (started) return stylesIn;
  started = true;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = sheetAddress;
  link.addEventListener('load', () => {
    void getComputedStyle(document.body).color;
    settle.resolve();
  });
  link.addEventListener('error', () => settle.reject(new Error(`The style sheet ${sheetAddress} did not load`)));
  document.head.append(link);
  return stylesIn;
}

// Settles once the sheet is in or has failed, without starting its load:
// the main module may run before the placeholder is out.
export const interfaceStylesLoaded = (): Promise<void> => stylesIn;
