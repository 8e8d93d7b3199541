import { createRoot } from 'react-dom/client';
import './styles/index.css';
// Creating the store here, before the first render, carries older settings
// over and fills the store from storage, so components start from them.
import './store/useAppStore';
import { installErrorLog } from './shell/errorLog';
import { useThemeApplication } from './styles/theme';

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no element with the id "root"');

// The frame the shell's layout will fill: the error log is installed before
// anything else can fail, then the theme applies.
installErrorLog();

function AppFrame() {
  useThemeApplication();
  return <div data-testid="app-root">Norvane</div>;
}

createRoot(container).render(<AppFrame />);
