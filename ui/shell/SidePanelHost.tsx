import { Suspense } from 'react';
import { useAppStore } from '../store/useAppStore';
import { ActivityBar } from './ActivityBar';
import { ErrorBoundary } from './ErrorBoundary';
import { FileTree, OutlinePanel, SearchPanel } from './lazyViews';
import { PanelPlaceholder } from './PanelPlaceholder';
import { sidePanelShows, type SidePanelState } from './sidePanel';
import type { SidebarTab } from './sidebarTabs';
import { activityBarWidth, hostMaxWidth, panelMaxWidth } from './sidebarWidth';

interface SidePanelHostProps {
  state: SidePanelState;
  onTabChange: (clicked: SidebarTab) => void;
}

// The selected tab's panel, mounted whether or not the side panel shows, so
// it keeps its state while the sidebar is merely closed.
function SelectedPanel({ tab }: { tab: SidebarTab | null }) {
  if (tab === 'files') return <FileTree />;
  if (tab === 'outline') return <OutlinePanel />;
  if (tab === 'search') return <SearchPanel />;
  return null;
}

// The activity bar and, beside it, the panel box. The box animates between
// nothing and `sidebarWidth`; its column keeps `sidebarWidth` throughout, so
// the panel's layout does not change while the box opens or closes. In a
// window too narrow for both, the panel yields to the main column.
export function SidePanelHost({ state, onTabChange }: SidePanelHostProps) {
  const sidebarWidth = useAppStore((store) => store.sidebarWidth);
  const shows = sidePanelShows(state);
  return (
    <aside
      data-testid="sidebar"
      className="sidebar-container"
      style={{ width: activityBarWidth + (shows ? sidebarWidth : 0), maxWidth: hostMaxWidth }}
    >
      <ActivityBar activeTab={state.tab} onTabChange={onTabChange} />
      <div className="sidebar-content" style={{ width: shows ? sidebarWidth : 0, maxWidth: panelMaxWidth, opacity: shows ? 1 : 0 }}>
        <div className="h-full flex flex-col" style={{ width: sidebarWidth, maxWidth: panelMaxWidth }}>
          <ErrorBoundary>
            <Suspense fallback={<PanelPlaceholder />}>
              <SelectedPanel tab={state.tab} />
            </Suspense>
          </ErrorBoundary>
        </div>
      </div>
    </aside>
  );
}
