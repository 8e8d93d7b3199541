// The interface's styles. Importing this module loads the sheet, and the
// module runs once it has: it then resolves the page's styles at once, so
// that the engine compiles the sheet's rules while the main module is still
// on its way, rather than in the interface's first frame.
import './styles/index.css';

void getComputedStyle(document.body).color;
