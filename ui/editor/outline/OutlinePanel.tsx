import { useEffect, useRef, type RefObject } from 'react';
import { useTranslation } from '../../i18n';
import { mergeClassNames } from '../../lib/mergeClassNames';
import { useVisibleRows } from '../../lib/useVisibleRows';
import { rowHeight } from '../../lib/visibleRows';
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
  const scroller = useRef<HTMLDivElement>(null);
  return (
    <div data-testid="outline-panel" className="h-full flex flex-col min-h-0">
      <div className="flex items-center px-3 h-9 shrink-0">
        <span className="text-xs font-semibold uppercase tracking-wider text-muted-foreground">{t('outline')}</span>
      </div>
      {activeFile ? (
        <div ref={scroller} className="flex-1 overflow-y-auto sidebar-scrollbar">
          {headings.length === 0 ? (
            <p className="px-3 py-4 text-sm text-muted-foreground">{t('noHeadings')}</p>
          ) : (
            <HeadingList
              headings={headings}
              active={active}
              scroller={scroller}
              onJump={(heading) => jumpToHeading(heading, sourceMode)}
            />
          )}
        </div>
      ) : (
        <p className="px-3 py-4 text-sm text-muted-foreground">{t('openFileToViewOutline')}</p>
      )}
    </div>
  );
}

interface HeadingListProps {
  headings: OutlineHeading[];
  // The `index` of the marked heading; null or -1 for none.
  active: number | null;
  scroller: RefObject<HTMLDivElement | null>;
  onJump: (heading: OutlineHeading) => void;
}

// Only the rows near the viewport are built, so that a document of ten
// thousand headings is listed without holding up the page. When the mark
// moves to another heading, its row is brought into view, drawn or not;
// scrolling the list by hand never brings it back.
function HeadingList({ headings, active, scroller, onJump }: HeadingListProps) {
  const list = useRef<HTMLDivElement>(null);
  const { range, reveal } = useVisibleRows(scroller, list, headings.length);
  const activeRow = active === null || active < 0 ? -1 : headings.findIndex((heading) => heading.index === active);

  useEffect(() => {
    if (activeRow < 0) return;
    const drawn = list.current?.querySelector(`[data-row="${activeRow}"]`);
    if (drawn) drawn.scrollIntoView({ block: 'nearest' });
    else reveal(activeRow);
  }, [activeRow, reveal]);

  const rows = [];
  for (let row = range.start; row < range.end; row += 1) {
    const heading = headings[row];
    rows.push(
      <HeadingRow key={heading.index} heading={heading} row={row} active={row === activeRow} onClick={() => onJump(heading)} />,
    );
  }
  return (
    <div ref={list} className="relative" style={{ height: headings.length * rowHeight }}>
      {rows}
    </div>
  );
}

interface HeadingRowProps {
  heading: OutlineHeading;
  // Its place in the list, which gives its place on screen.
  row: number;
  active: boolean;
  onClick: () => void;
}

function HeadingRow({ heading, row, active, onClick }: HeadingRowProps) {
  return (
    <button
      type="button"
      data-testid={active ? 'outline-active' : 'outline-heading'}
      data-row={row}
      className={mergeClassNames(
        'absolute inset-x-0 block w-full truncate pr-3 text-left text-sm leading-7 text-muted-foreground hover:bg-accent',
        active && 'border-l-2 border-primary bg-muted font-medium text-foreground',
      )}
      style={{ top: row * rowHeight, height: rowHeight, paddingLeft: levelIndent + (heading.level - 1) * levelIndent }}
      onClick={onClick}
    >
      {heading.text}
    </button>
  );
}
