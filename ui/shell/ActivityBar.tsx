import { Folder, Info, List, Search, Settings, type LucideIcon } from 'lucide-react';
import { useTranslation } from '../i18n';
import { joinClassNames } from '../lib/joinClassNames';
import { sidebarTabs, type SidebarTab, type SidebarTabEntry } from './sidebarTabs';
import { ThemePicker } from './ThemePicker';

export type { SidebarTab } from './sidebarTabs';

interface ActivityBarProps {
  // The selected side-panel tab; null when none is selected.
  activeTab: SidebarTab | null;
  onTabChange: (key: SidebarTab) => void;
}

const tabIcons: Record<SidebarTab, LucideIcon> = {
  files: Folder,
  outline: List,
  search: Search,
};

function sendWindowEvent(name: 'open-settings' | 'open-about'): void {
  window.dispatchEvent(new CustomEvent(name));
}

interface ItemProps {
  label: string;
  Icon: LucideIcon;
  active?: boolean;
  onClick: () => void;
}

// One 40 px button of the bar. Its title doubles as the tooltip, which the
// style sheet draws from the title attribute.
function ActivityBarItem({ label, Icon, active = false, onClick }: ItemProps) {
  return (
    <button
      type="button"
      className={joinClassNames('activity-bar-item', active && 'active')}
      title={label}
      aria-label={label}
      onClick={onClick}
    >
      {active && <span className="activity-bar-indicator" />}
      <Icon size={20} strokeWidth={1.5} />
    </button>
  );
}

function TabItem({ tab, activeTab, onTabChange }: { tab: SidebarTabEntry } & ActivityBarProps) {
  const { t } = useTranslation();
  return (
    <ActivityBarItem
      label={t(tab.tKey)}
      Icon={tabIcons[tab.key]}
      active={tab.key === activeTab}
      onClick={() => onTabChange(tab.key)}
    />
  );
}

// The column at the window's left edge: the side panel's tabs on top; the
// theme picker, settings and About at the bottom. What a tab click does to the
// side panel is the owner's decision, made in `onTabChange`.
export function ActivityBar({ activeTab, onTabChange }: ActivityBarProps) {
  const { t } = useTranslation();
  return (
    <div className="activity-bar">
      <div className="activity-bar-top">
        {sidebarTabs.map((tab) => (
          <TabItem key={tab.key} tab={tab} activeTab={activeTab} onTabChange={onTabChange} />
        ))}
      </div>
      <div className="activity-bar-bottom">
        <div className="activity-bar-separator" />
        <ThemePicker />
        <ActivityBarItem label={t('settings')} Icon={Settings} onClick={() => sendWindowEvent('open-settings')} />
        <ActivityBarItem label={t('about')} Icon={Info} onClick={() => sendWindowEvent('open-about')} />
      </div>
    </div>
  );
}
