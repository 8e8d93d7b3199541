import { AlertCircle, ChevronUp, FileText } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { openForTyping } from '../editor/document/documentState';
import { mergeClassNames } from '../lib/mergeClassNames';
import { insertVariable, templateVariables } from './templateFiles';
import type { TemplateManager } from './useTemplateManager';

function VariablesPanel({ onInsert }: { onInsert: (name: string) => void }) {
  return (
    <div
      data-testid="template-variables"
      className="absolute bottom-full left-0 mb-2 w-[420px] p-3 rounded-lg border border-border bg-popover shadow-lg z-10 animate-in zoom-in-95 fade-in duration-200"
    >
      <div className="grid grid-cols-3 gap-2">
        {templateVariables.map((variable) => (
          <button
            key={variable.name}
            type="button"
            className="text-left p-2 rounded-md hover:bg-muted"
            // A press here must not take the caret's place out of the text area.
            onMouseDown={(event) => event.preventDefault()}
            onClick={() => onInsert(variable.name)}
          >
            <code className="block text-xs font-mono text-primary">{`{{${variable.name}}}`}</code>
            <span className="block mt-0.5 text-[11px] text-muted-foreground">{variable.description}</span>
          </button>
        ))}
      </div>
      <p className="mt-2 text-[11px] text-muted-foreground">点击插入到光标cursor</p>
    </div>
  );
}

function TemplateEditor({ manager, onClose }: { manager: TemplateManager; onClose: () => void }) {
  const { state, update, save } = manager;
  const textRef = useRef<HTMLTextAreaElement>(null);
  // Where the caret goes once the inserted text is on the page.
  const pendingCaret = useRef<number | null>(null);
  const selected = state.selected!;

  useEffect(() => {
    const caret = pendingCaret.current;
    const area = textRef.current;
    if (caret === null || !area) return;
    pendingCaret.current = null;
    area.focus();
    area.setSelectionRange(caret, caret);
  }, [state.editText]);

  const insert = (name: string) => {
    const area = textRef.current;
    if (!area) return;
    const inserted = insertVariable(state.editText, area.selectionStart, area.selectionEnd, name);
    pendingCaret.current = inserted.caret;
    update({ editText: inserted.text });
  };

  const openInEditor = () => {
    openForTyping(selected.path);
    onClose();
  };

  return (
    <>
      <div className="flex items-center gap-3 mb-3">
        <h3 className="flex-1 truncate text-base font-medium text-foreground">{selected.name}</h3>
        <button
          type="button"
          className="px-3 py-1.5 text-sm rounded-md bg-muted text-foreground hover:bg-muted/80"
          onClick={openInEditor}
        >
          在编辑器中打开
        </button>
        <button
          type="button"
          className="px-3 py-1.5 text-sm rounded-md bg-primary text-primary-foreground hover:opacity-90"
          onClick={() => void save()}
        >
          保存
        </button>
      </div>
      <textarea
        ref={textRef}
        data-testid="template-text"
        value={state.editText}
        spellCheck={false}
        placeholder="编辑模板内容..."
        className="flex-1 min-h-0 w-full p-3 rounded-md border border-border bg-background text-foreground font-mono text-sm resize-none outline-none focus:border-primary"
        onChange={(event) => update({ editText: event.target.value })}
      />
      <div className="relative mt-3">
        {state.showVariables && <VariablesPanel onInsert={insert} />}
        <button
          type="button"
          className="flex items-center gap-1 px-3 py-1.5 text-sm rounded-md bg-muted text-foreground hover:bg-muted/80"
          onClick={() => update({ showVariables: !state.showVariables })}
        >
          插入变量
          <ChevronUp className={mergeClassNames('w-4 h-4 transition-transform', !state.showVariables && 'rotate-180')} />
        </button>
      </div>
    </>
  );
}

function NothingSelected() {
  return (
    <div className="flex-1 flex flex-col items-center justify-center text-center text-muted-foreground">
      <FileText className="w-16 h-16 mb-4 opacity-40" />
      <p className="text-sm">选择模板进行编辑</p>
      <p className="mt-1 text-xs">或点击"New template" on the left to start</p>
    </div>
  );
}

// The right pane: the selected template's editor, or a hint; the error box
// at its foot either way.
export function TemplateEditorPane({ manager, onClose }: { manager: TemplateManager; onClose: () => void }) {
  const { state } = manager;
  return (
    <div className="flex-1 min-w-0 flex flex-col p-4">
      {state.selected ? <TemplateEditor manager={manager} onClose={onClose} /> : <NothingSelected />}
      {state.error !== null && (
        <div
          role="alert"
          className="mt-3 flex items-center gap-2 px-3 py-2 rounded-md border border-destructive/30 bg-destructive/10 text-sm text-destructive"
        >
          <AlertCircle className="w-4 h-4 shrink-0" />
          <span className="break-all">{state.error}</span>
        </div>
      )}
    </div>
  );
}
