import { openNewDocument } from '../editor/document/documentState';
import { ContentArea } from './ContentArea';
import { OverlayLayer } from './OverlayLayer';
import { SidePanelHost } from './SidePanelHost';
import { SidebarResizer } from './SidebarResizer';
import { sidePanelShows } from './sidePanel';
import { StatusBar } from './StatusBar';
import { TabBar } from './TabBar';
import { Toolbar } from './Toolbar';
import { useOverlayFlags } from './useOverlayFlags';
import { useShellStartup } from './useShellStartup';
import { useSidePanel } from './useSidePanel';

// The root component: the side panel host on the left, the main column with
// toolbar, tabs, content and status bar, and the overlays above them all.
export function AppShell() {
  const overlays = useOverlayFlags();
  const sidePanel = useSidePanel();
  useShellStartup(overlays);

  return (
    <div data-testid="app-root" className="h-screen w-screen flex flex-col bg-background text-foreground overflow-hidden">
      <div className="flex flex-1 overflow-hidden">
        <SidePanelHost state={sidePanel.state} onTabChange={sidePanel.onTabChange} />
        {sidePanelShows(sidePanel.state) && <SidebarResizer />}
        <main data-testid="main-content" className="flex-1 flex flex-col min-w-0 bg-editor-surface">
          <Toolbar onToggleSidebar={sidePanel.onToggleSidebar} onNewFile={openNewDocument} />
          <TabBar />
          <ContentArea />
          <StatusBar />
        </main>
      </div>
      <OverlayLayer flags={overlays} />
    </div>
  );
}
