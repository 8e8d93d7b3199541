import { useEffect, useRef } from 'react';
import { useTranslation } from '../../i18n';
import { mergeClassNames } from '../../lib/mergeClassNames';
import { useAppStore } from '../../store/useAppStore';
import type { OutlineHeading } from './headings';
import { jumpToHeading } from './outlineDom';
import { useActiveHeading, useOutlineHeadings } from './useOutline';

const levelIndent = 12;

// The side panel's list of the active document's headings; a click scrolls
// the editor shown to the heading, and in source mode the heading that holds
// the caret is marked.
export function OutlinePanel() {
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
  const sourceMode = useAppStore((state) => state.isSourceMode);
  const headings = useOutlineHeadings(activeFile, sourceMode);
  const active = useActiveHeading(headings, activeFile, sourceMode);
  return (
    <div data-testid="outline-panel" className="h-full flex flex-col min-h-0">
      <div className="flex items-center px-3 h-9 shrink-0">
        <span className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t('outline')}</span>
      </div>
      {activeFile ? (
        <div className="flex-1 overflow-y-auto sidebar-scrollbar">
          {headings.length === 0 ? (
            <p className="px-3 py-4 text-sm text-muted-foreground">{t('noHeadings')}</p>
          ) : (
            headings.map((heading) => (
              <HeadingRow
                key={heading.index}
                heading={heading}
                active={heading.index === active}
                onClick={() => jumpToHeading(heading, sourceMode)}
              />
            ))
          )}
        </div>
      ) : (
        <p className="px-3 py-4 text-sm text-muted-foreground">{t('openFileToViewOutline')}</p>
      )}
    </div>
  );
}

interface HeadingRowProps {
  heading: OutlineHeading;
  active: boolean;
  onClick: () => void;
}

function HeadingRow({ heading, active, onClick }: HeadingRowProps) {
  const row = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (active) row.current?.scrollIntoView({ block: 'nearest' });
  }, [active]);
  return (
    <button
      ref={row}
      type="button"
      data-testid={active ? 'outline-active' : 'outline-heading'}
      className={mergeClassNames(
        'block w-full truncate py-1 pr-3 text-left text-sm text-muted-foreground hover:bg-accent',
        active && 'border-l-2 border-primary bg-muted font-medium text-foreground',
      )}
      style={{ paddingLeft: levelIndent + (heading.level - 1) * levelIndent }}
      onClick={onClick}
    >
      {heading.text}
    </button>
  );
}
