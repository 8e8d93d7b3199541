import type { TextKey } from '../i18n';

export type SidebarTab = 'files' | 'outline' | 'search';

export interface SidebarTabEntry {
  key: SidebarTab;
  tKey: TextKey;
}

// The side panel's tabs, in the activity bar's order.
export const sidebarTabs: readonly SidebarTabEntry[] = [
  { key: 'files', tKey: 'files' },
  { key: 'outline', tKey: 'outline' },
  { key: 'search', tKey: 'search' },
];
