import { Suspense } from 'react';
import { createRoot } from 'react-dom/client';
// Creating the store here, before the first render, carries older settings
// over and fills the store from storage, so components start from them.
import './store/useAppStore';
import { startJournal } from './editor/document/journal';
import { interfaceStylesLoaded } from './interfaceStyles';
import { AppShell } from './shell/AppShell';
import { installCloseGuard } from './shell/closeGuard';

const container = document.getElementById('root');
if (!container) throw new Error('index.html has no element with the id "root"');

installCloseGuard();

const rootPlaceholder = (
  <div className="h-screen w-screen flex items-center justify-center bg-background text-foreground">加载中...</div>
);

const render = () =>
  createRoot(container).render(
    <Suspense fallback={rootPlaceholder}>
      <AppShell />
    </Suspense>,
  );

// The entry loads the styles beside this module once the placeholder is out;
// the first render waits for them. Without them the interface still comes up.
const styles = interfaceStylesLoaded().catch((error: unknown) => {
  console.error('The interface styles did not load:', error);
});
// The texts that an earlier page or start kept and did not save are back in
// the store and the document state before the first render: every view
// starts from them.
void Promise.all([styles, startJournal()]).then(render);
