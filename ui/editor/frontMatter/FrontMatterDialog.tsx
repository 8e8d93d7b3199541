import { X } from 'lucide-react';
import { useId, useRef, useState, type MouseEvent } from 'react';
import { mergeClassNames } from '../../lib/mergeClassNames';
import { useModalLayer } from '../../kit/modalLayer';
import {
  frontMatterLines,
  frontMatterScalarText,
  parseFrontMatter,
  type FrontMatterData,
  type FrontMatterFieldValue,
} from './frontMatter';

interface FrontMatterDialogProps {
  data: FrontMatterData;
  onSave: (data: FrontMatterData) => void;
  onCancel: () => void;
}

interface FormRow {
  id: number;
  key: string;
  value: string;
}

type Mode = 'form' | 'raw';

const integerPattern = /^-?[0-9]+$/;
const inputClasses =
  'px-2 py-1 rounded-md border border-border bg-background text-foreground text-sm focus:outline-none focus:ring-1 focus:ring-ring';
const footerButton = 'px-3 py-1.5 rounded-md text-sm';

let nextRowId = 0;

function formRow(key: string, value: string): FormRow {
  nextRowId += 1;
  return { id: nextRowId, key, value };
}

// A value as the form shows it: plain text, a list as "[a, b]", null as nothing.
function formText(value: FrontMatterFieldValue): string {
  if (Array.isArray(value)) return `[${value.map(frontMatterScalarText).join(', ')}]`;
  return value === null ? '' : frontMatterScalarText(value);
}

// The form knows only integers, booleans, texts and lists of texts: a decimal,
// "null" or a quoted value stays the text as typed.
function formValue(text: string): FrontMatterFieldValue {
  const value = text.trim();
  if (value.startsWith('[') && value.endsWith(']')) {
    return value === '[]' ? [] : value.slice(1, -1).split(',').map((item) => item.trim());
  }
  if (integerPattern.test(value)) return Number(value);
  if (value === 'true' || value === 'false') return value === 'true';
  return value;
}

// Rows without a key are dropped; a later row with the same key wins.
function formData(rows: FormRow[]): FrontMatterData {
  const data: FrontMatterData = new Map();
  for (const row of rows) {
    if (row.key.trim() !== '') data.set(row.key, formValue(row.value));
  }
  return data;
}

// Null when the text makes no block: blank, or a first line of dashes.
function rawData(raw: string): FrontMatterData | null {
  return parseFrontMatter(`---\n${raw}\n---\n`).frontMatter?.data ?? null;
}

interface FormFieldsProps {
  rows: FormRow[];
  onChange: (rows: FormRow[]) => void;
}

function FormFields({ rows, onChange }: FormFieldsProps) {
  const update = (id: number, change: Partial<FormRow>) =>
    onChange(rows.map((row) => (row.id === id ? { ...row, ...change } : row)));
  return (
    <div className="flex flex-col gap-2">
      {rows.map((row) => (
        <div key={row.id} className="flex items-center gap-2">
          <input
            className={mergeClassNames(inputClasses, 'w-1/3')}
            placeholder="Key"
            value={row.key}
            onChange={(event) => update(row.id, { key: event.target.value })}
          />
          <input
            className={mergeClassNames(inputClasses, 'flex-1 min-w-0')}
            placeholder="Value"
            value={row.value}
            onChange={(event) => update(row.id, { value: event.target.value })}
          />
          <button
            type="button"
            className="p-1 rounded-md text-muted-foreground hover:text-destructive hover:bg-muted"
            onClick={() => onChange(rows.filter((other) => other.id !== row.id))}
          >
            <X size={16} />
          </button>
        </div>
      ))}
      <button
        type="button"
        className="py-1.5 rounded-md border border-dashed border-border text-sm text-muted-foreground hover:text-foreground hover:bg-muted"
        onClick={() => onChange([...rows, formRow('', '')])}
      >
        + 添加字段
      </button>
    </div>
  );
}

// Only a click that also began on the backdrop cancels: a text selection
// dragged from an input out of the box ends with a click on the backdrop too,
// and must not throw the edits away.
function useBackdropClick(onCancel: () => void) {
  const pressedOnBackdrop = useRef(false);
  return {
    onMouseDown: (event: MouseEvent) => {
      pressedOnBackdrop.current = event.target === event.currentTarget;
    },
    onClick: (event: MouseEvent) => {
      if (pressedOnBackdrop.current && event.target === event.currentTarget) onCancel();
    },
  };
}

// Edits the front matter in a form or as its raw key lines. Both working
// copies are taken from `data` when the dialog opens and never carried over
// to each other; the mode shown when saving decides which one is saved.
export function FrontMatterDialog({ data, onSave, onCancel }: FrontMatterDialogProps) {
  const titleId = useId();
  const [mode, setMode] = useState<Mode>('form');
  const [rows, setRows] = useState(() => [...data].map(([key, value]) => formRow(key, formText(value))));
  const [raw, setRaw] = useState(() => frontMatterLines(data));
  const backdrop = useBackdropClick(onCancel);
  const panelRef = useRef<HTMLDivElement>(null);
  useModalLayer(true, panelRef);

  const save = () => {
    const saved = mode === 'form' ? formData(rows) : rawData(raw);
    if (saved) onSave(saved);
  };

  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50" {...backdrop}>
      <div
        ref={panelRef}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        className="w-full max-w-xl mx-4 flex flex-col outline-none bg-background text-foreground border border-border rounded-lg shadow-2xl"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="flex items-center justify-between px-4 py-3 border-b border-border">
          <h2 id={titleId} className="text-sm font-semibold">
            编辑 Front Matter
          </h2>
          <button
            type="button"
            className="px-2 py-1 rounded-md text-xs text-muted-foreground hover:text-foreground hover:bg-muted"
            onClick={() => setMode(mode === 'form' ? 'raw' : 'form')}
          >
            {mode === 'form' ? '原始 YAML' : '表单模式'}
          </button>
        </div>
        <div className="p-4 max-h-[60vh] overflow-y-auto">
          {mode === 'form' ? (
            <FormFields rows={rows} onChange={setRows} />
          ) : (
            <textarea
              className={mergeClassNames(inputClasses, 'w-full h-48 font-code resize-none')}
              spellCheck={false}
              value={raw}
              onChange={(event) => setRaw(event.target.value)}
            />
          )}
        </div>
        <div className="flex justify-end gap-2 px-4 py-3 border-t border-border">
          <button type="button" className={mergeClassNames(footerButton, 'hover:bg-muted')} onClick={onCancel}>
            取消
          </button>
          <button
            type="button"
            className={mergeClassNames(footerButton, 'bg-primary text-primary-foreground hover:bg-primary/90')}
            onClick={save}
          >
            保存
          </button>
        </div>
      </div>
    </div>
  );
}
