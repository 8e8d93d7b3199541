import { createRoot } from 'react-dom/client';
import './styles/index.css';

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no element with the id "root"');

createRoot(container).render(<div data-testid="app-root">Norvane</div>);
