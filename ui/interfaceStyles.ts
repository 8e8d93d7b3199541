import sheetAddress from './styles/index.css?url';

// The interface's style sheet, added by a link of its own once the loading
// placeholder is out: in the page from the start, its rules would cost the
// placeholder's first style pass. A link rather than a module that imports
// the sheet: such a module is fetched only once the sheet is in, one more
// answer to wait for. Once the sheet is in, the page's styles are resolved at
// once, so that the engine compiles the sheet's rules while the main module
// is still on its way, rather than in the interface's first frame.
let loading: Promise<void> | null = null;

export function loadInterfaceStyles(): Promise<void> {
  loading ??= new Promise<void>((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = sheetAddress;
    link.addEventListener('load', () => {
      void getComputedStyle(document.body).color;
      resolve();
    });
    link.addEventListener('error', () => reject(new Error(`The style sheet ${sheetAddress} did not load`)));
    document.head.append(link);
  });
  return loading;
}
