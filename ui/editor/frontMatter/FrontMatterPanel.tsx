import { ChevronRight, Pencil } from 'lucide-react';
import { useState } from 'react';
import { joinClassNames } from '../../lib/joinClassNames';
import { frontMatterScalarText, type FrontMatterData, type FrontMatterFieldValue } from './frontMatter';

const editLabel = '编辑 Front Matter';

interface FrontMatterPanelProps {
  data: FrontMatterData;
  onEdit: () => void;
}

function BooleanChip({ value }: { value: boolean }) {
  return (
    <span
      className={joinClassNames(
        'px-1.5 py-0.5 rounded text-xs font-medium',
        value
          ? 'bg-green-100 text-green-700 [.dark_&]:bg-green-900/40 [.dark_&]:text-green-300'
          : 'bg-destructive/10 text-destructive',
      )}
    >
      {String(value)}
    </span>
  );
}

// One value of the block as the summary shows it.
export function FrontMatterValue({ value }: { value: FrontMatterFieldValue }) {
  if (Array.isArray(value)) {
    return (
      <span className="min-w-0 flex flex-wrap gap-1">
        {value.map((item, index) => (
          <span key={index} className="min-w-0 px-2 py-0.5 rounded-full text-xs bg-primary/10 text-primary wrap-anywhere">
            {frontMatterScalarText(item)}
          </span>
        ))}
      </span>
    );
  }
  if (typeof value === 'boolean') return <BooleanChip value={value} />;
  if (value === null) return <span className="italic text-muted-foreground">null</span>;
  return <span className="min-w-0 wrap-anywhere">{frontMatterScalarText(value)}</span>;
}

// However long the block, the entries scroll inside the panel and every
// value wraps, a long word or address included, so the editor below keeps
// its room.
function Entries({ data }: { data: FrontMatterData }) {
  return (
    <div
      data-testid="front-matter-entries"
      className="min-h-0 overflow-y-auto grid grid-cols-1 sm:grid-cols-2 lg:grid-cols-3 gap-x-6 gap-y-2 mt-2 text-sm"
    >
      {[...data].map(([key, value]) => (
        <div key={key} className="flex items-baseline gap-2 min-w-0">
          <span className="min-w-[80px] shrink-0 text-xs uppercase text-muted-foreground wrap-anywhere">{key}</span>
          <FrontMatterValue value={value} />
        </div>
      ))}
    </div>
  );
}

// The collapsible summary of the document's front matter above the editor,
// at most two fifths of the editor host's height. A block without key lines
// shows nothing.
export function FrontMatterPanel({ data, onEdit }: FrontMatterPanelProps) {
  const [collapsed, setCollapsed] = useState(false);
  if (data.size === 0) return null;
  return (
    <div
      data-testid="front-matter-panel"
      className={joinClassNames('shrink-0 max-h-[40%] flex flex-col px-4 border-b border-border bg-muted/30', collapsed ? 'py-2' : 'py-3')}
    >
      <div className="shrink-0 flex items-center justify-between">
        <button
          type="button"
          aria-expanded={!collapsed}
          className="flex items-center gap-1.5 text-xs text-muted-foreground hover:text-foreground"
          onClick={() => setCollapsed((wasCollapsed) => !wasCollapsed)}
        >
          <ChevronRight size={14} className={joinClassNames('transition-transform', !collapsed && 'rotate-90')} />
          <span className="font-semibold uppercase tracking-wider">Front Matter</span>
          <span>({data.size})</span>
        </button>
        <button
          type="button"
          aria-label={editLabel}
          className="p-1 rounded text-muted-foreground hover:text-foreground hover:bg-muted"
          onClick={onEdit}
        >
          <Pencil size={14} />
        </button>
      </div>
      {!collapsed && <Entries data={data} />}
    </div>
  );
}
