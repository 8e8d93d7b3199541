import { useState } from 'react';
import { useAppStore } from '../store/useAppStore';
import { afterSidebarButton, afterTabClick, initialSidebarTab, type SidePanelState } from './sidePanel';
import type { SidebarTab } from './sidebarTabs';

export interface SidePanelControls {
  state: SidePanelState;
  onTabChange: (clicked: SidebarTab) => void;
  onToggleSidebar: () => void;
}

// The selected tab lives here, for this page only; the sidebar's open flag
// lives in the store. Both change only through the two rules of sidePanel.ts.
export function useSidePanel(): SidePanelControls {
  const isSidebarOpen = useAppStore((state) => state.isSidebarOpen);
  const [tab, setTab] = useState<SidebarTab | null>(initialSidebarTab);

  const apply = (rule: (current: SidePanelState) => SidePanelState) => {
    const store = useAppStore.getState();
    const next = rule({ isSidebarOpen: store.isSidebarOpen, tab });
    if (next.isSidebarOpen !== store.isSidebarOpen) store.toggleSidebar();
    setTab(next.tab);
  };

  return {
    state: { isSidebarOpen, tab },
    onTabChange: (clicked) => apply((current) => afterTabClick(current, clicked)),
    onToggleSidebar: () => apply(afterSidebarButton),
  };
}
