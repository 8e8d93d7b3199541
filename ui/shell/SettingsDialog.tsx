import { X } from 'lucide-react';
import { useId, useRef, useState, type ComponentType } from 'react';
import { useTranslation, type TextKey } from '../i18n';
import { mergeClassNames } from '../lib/mergeClassNames';
import { SettingsAppearanceTab } from './SettingsAppearanceTab';
import { SettingsEditorTab } from './SettingsEditorTab';
import { useDialogDismiss } from './useDialogDismiss';

interface SettingsDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

type SettingsTabKey = 'appearance' | 'editor';

const settingsTabs: { key: SettingsTabKey; labelKey: TextKey }[] = [
  { key: 'appearance', labelKey: 'tabAppearance' },
  { key: 'editor', labelKey: 'tabEditor' },
];

const tabContents: Record<SettingsTabKey, ComponentType> = {
  appearance: SettingsAppearanceTab,
  editor: SettingsEditorTab,
};

function TabStrip({ selected, onSelect }: { selected: SettingsTabKey; onSelect: (key: SettingsTabKey) => void }) {
  const { t } = useTranslation();
  return (
    <div role="tablist" className="flex gap-1 mt-4 p-1 rounded-lg bg-muted/60">
      {settingsTabs.map((tab) => (
        <button
          key={tab.key}
          type="button"
          role="tab"
          aria-selected={tab.key === selected}
          onClick={() => onSelect(tab.key)}
          className={mergeClassNames(
            'flex-1 px-3 py-1.5 rounded-md border text-sm font-medium transition-colors',
            tab.key === selected
              ? 'bg-background text-foreground shadow-sm border-border'
              : 'border-transparent text-muted-foreground hover:text-foreground',
          )}
        >
          {t(tab.labelKey)}
        </button>
      ))}
    </div>
  );
}

// The editor's settings in two tabs. Every control writes its store field at
// once; there is nothing to confirm. The owner keeps the dialog mounted while
// it is closed, so the selected tab lasts until the page reloads.
export function SettingsDialog({ isOpen, onClose }: SettingsDialogProps) {
  const { t } = useTranslation();
  const [selectedTab, setSelectedTab] = useState<SettingsTabKey>('appearance');
  const panelRef = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useDialogDismiss(isOpen, panelRef, onClose);
  if (!isOpen) return null;
  const TabContent = tabContents[selectedTab];
  return (
    <div className="fixed inset-0 z-[100] flex items-center justify-center p-4 bg-black/60 backdrop-blur-sm animate-in fade-in duration-200">
      <div
        ref={panelRef}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="flex flex-col w-full max-w-lg h-[min(85vh,640px)] overflow-hidden outline-none bg-background border border-border rounded-2xl shadow-2xl animate-in fade-in zoom-in-95 duration-300"
      >
        <div className="h-1 shrink-0 bg-linear-to-r from-primary via-primary/80 to-primary/60" />
        <header className="shrink-0 px-6 pt-5">
          <div className="flex items-center justify-between">
            <h2 id={titleId} className="text-lg font-semibold text-foreground">
              {t('editorSettings')}
            </h2>
            <button
              type="button"
              onClick={onClose}
              className="p-1.5 rounded-lg text-muted-foreground hover:text-foreground hover:bg-muted transition-colors"
            >
              <X size={16} aria-hidden="true" />
            </button>
          </div>
          <TabStrip selected={selectedTab} onSelect={setSelectedTab} />
        </header>
        <div role="tabpanel" className="flex-1 min-h-0 overflow-y-auto px-6 py-5">
          <div className="space-y-5 divide-y divide-border">
            <TabContent />
          </div>
        </div>
      </div>
    </div>
  );
}
