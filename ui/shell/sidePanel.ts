import type { SidebarTab } from './sidebarTabs';

// The side panel's two switches: whether the sidebar is open (the store's
// `isSidebarOpen`) and which tab is selected (the shell's own state). The
// panel shows only when both say so.

export interface SidePanelState {
  isSidebarOpen: boolean;
  tab: SidebarTab | null;
}

export const initialSidebarTab: SidebarTab = 'files';

export function sidePanelShows(state: SidePanelState): boolean {
  return state.isSidebarOpen && state.tab !== null;
}

// A click on an activity-bar tab opens a closed sidebar; clicking the
// selected tab again deselects it, collapsing the panel to the bar.
export function afterTabClick(state: SidePanelState, clicked: SidebarTab): SidePanelState {
  return { isSidebarOpen: true, tab: state.tab === clicked ? null : clicked };
}

// The toolbar's sidebar button flips the sidebar; opening it with no tab
// selected brings the file browser back.
export function afterSidebarButton(state: SidePanelState): SidePanelState {
  const opening = !state.isSidebarOpen;
  const tab = opening && state.tab === null ? initialSidebarTab : state.tab;
  return { isSidebarOpen: opening, tab };
}
