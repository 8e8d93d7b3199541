import { FileText, Loader2, Plus, Trash2 } from 'lucide-react';
import type { KeyboardEvent } from 'react';
import { mergeClassNames } from '../lib/mergeClassNames';
import type { Template } from './templateFiles';
import type { TemplateManager } from './useTemplateManager';

// The creation form: the name field, focused when shown, above its buttons.
// Enter confirms; Escape in the field is the dialog's to handle.
function CreationForm({ manager }: { manager: TemplateManager }) {
  const { state, update, create, cancelCreating } = manager;
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      void create();
    }
  };
  return (
    <div className="space-y-2">
      <input
        autoFocus
        data-testid="template-name-input"
        value={state.newName}
        placeholder="输入模板名称..."
        className="w-full px-3 py-2 text-sm rounded-md border border-border bg-background text-foreground outline-none focus:border-primary"
        onChange={(event) => update({ newName: event.target.value })}
        onKeyDown={onKeyDown}
      />
      <div className="flex gap-2">
        <button
          type="button"
          className="flex-1 px-3 py-1.5 text-sm rounded-md bg-primary text-primary-foreground hover:opacity-90"
          onClick={() => void create()}
        >
          创建
        </button>
        <button
          type="button"
          className="flex-1 px-3 py-1.5 text-sm rounded-md bg-muted text-foreground hover:bg-muted/80"
          onClick={cancelCreating}
        >
          取消
        </button>
      </div>
    </div>
  );
}

interface RowProps {
  template: Template;
  selected: boolean;
  onSelect: () => void;
  onDelete: () => void;
}

function TemplateRow({ template, selected, onSelect, onDelete }: RowProps) {
  return (
    <div
      data-testid="template-row"
      aria-selected={selected}
      className={mergeClassNames(
        'group flex items-center gap-2 px-3 py-2 rounded-md text-sm cursor-pointer',
        selected ? 'bg-primary text-primary-foreground' : 'text-foreground hover:bg-muted',
      )}
      onClick={onSelect}
    >
      <FileText className="w-4 h-4 shrink-0" />
      <span className="flex-1 truncate">{template.name}</span>
      <button
        type="button"
        title="删除模板"
        className="opacity-0 group-hover:opacity-100 p-1 rounded hover:bg-destructive/15 hover:text-destructive"
        onClick={(event) => {
          event.stopPropagation();
          onDelete();
        }}
      >
        <Trash2 className="w-3.5 h-3.5" />
      </button>
    </div>
  );
}

function ListBody({ manager }: { manager: TemplateManager }) {
  const { state, select, askDelete } = manager;
  if (state.loading) {
    return (
      <div className="flex justify-center py-8 text-muted-foreground">
        <Loader2 className="w-5 h-5 animate-spin" />
      </div>
    );
  }
  if (state.templates.length === 0) {
    return (
      <div className="py-8 text-center text-sm text-muted-foreground">
        <p>暂无模板</p>
        <p className="mt-1 text-xs">点击上方按钮创建</p>
      </div>
    );
  }
  return (
    <div className="space-y-1">
      {state.templates.map((template) => (
        <TemplateRow
          key={template.path}
          template={template}
          selected={state.selected?.path === template.path}
          onSelect={() => select(template)}
          onDelete={() => askDelete(template)}
        />
      ))}
    </div>
  );
}

// The left column: the creation button or form, the list and its count.
export function TemplateList({ manager }: { manager: TemplateManager }) {
  const { state, startCreating } = manager;
  return (
    <div className="w-56 shrink-0 flex flex-col border-r border-border">
      <div className="p-3 border-b border-border">
        {state.creating ? (
          <CreationForm manager={manager} />
        ) : (
          <button
            type="button"
            className="w-full flex items-center justify-center gap-2 px-3 py-2 text-sm rounded-md bg-primary text-primary-foreground hover:opacity-90"
            onClick={startCreating}
          >
            <Plus className="w-4 h-4" />
            新建模板
          </button>
        )}
      </div>
      <div className="flex-1 overflow-y-auto p-2">
        <ListBody manager={manager} />
      </div>
      <div className="px-3 py-2 border-t border-border text-xs text-muted-foreground">{state.templates.length} templates</div>
    </div>
  );
}
