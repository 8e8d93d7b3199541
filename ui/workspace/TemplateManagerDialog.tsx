import { FileText, Trash2, X } from 'lucide-react';
import { useEffect, useRef, type RefObject } from 'react';
import { useModalLayer } from '../kit/modalLayer';
import { TemplateEditorPane } from './TemplateEditorPane';
import { TemplateList } from './TemplateList';
import { useTemplateManager, type TemplateManager } from './useTemplateManager';

export interface TemplateManagerDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

// The question before a template's file goes; it counts as inside the dialog.
function DeleteConfirmation({ manager, layerRef }: { manager: TemplateManager; layerRef: RefObject<HTMLDivElement | null> }) {
  const { state, cancelDelete, confirmDelete } = manager;
  const doomed = state.pendingDelete!;
  const questionRef = useRef<HTMLDivElement>(null);
  useModalLayer(true, questionRef);
  return (
    <div
      ref={layerRef}
      data-testid="template-delete-layer"
      className="fixed inset-0 z-[110] flex items-center justify-center bg-black/40 animate-in fade-in duration-200"
      onClick={(event) => {
        if (event.target === event.currentTarget) cancelDelete();
      }}
    >
      <div
        ref={questionRef}
        tabIndex={-1}
        role="alertdialog"
        className="outline-none w-[320px] p-5 rounded-xl border border-border bg-card text-card-foreground shadow-2xl animate-in zoom-in-95 fade-in duration-200"
      >
        <div className="flex items-center gap-3 mb-3">
          <div className="p-2 rounded-full bg-destructive/10 text-destructive">
            <Trash2 className="w-5 h-5" />
          </div>
          <div>
            <h3 className="text-base font-medium text-foreground">删除模板</h3>
            <p className="text-xs text-muted-foreground">此操作不可撤销</p>
          </div>
        </div>
        <p className="mb-4 text-sm text-foreground">
          Confirm delete template <span className="font-medium">"{doomed.name}"</span>?
        </p>
        <div className="flex justify-end gap-2">
          <button type="button" className="px-3 py-1.5 text-sm rounded-md bg-muted text-foreground hover:bg-muted/80" onClick={cancelDelete}>
            取消
          </button>
          <button
            type="button"
            className="px-3 py-1.5 text-sm rounded-md bg-destructive text-white hover:opacity-90"
            onClick={() => void confirmDelete()}
          >
            删除
          </button>
        </div>
      </div>
    </div>
  );
}

// Escape undoes the innermost thing first: a deletion awaiting its answer,
// then the creation form when its field has the focus, then the dialog. A
// mouse press outside the box and the question closes the dialog.
function useDismissal(
  isOpen: boolean,
  manager: TemplateManager,
  onClose: () => void,
  boxRef: RefObject<HTMLDivElement | null>,
  layerRef: RefObject<HTMLDivElement | null>,
) {
  const latest = useRef({ manager, onClose });
  latest.current = { manager, onClose };

  useEffect(() => {
    if (!isOpen) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      const { manager, onClose } = latest.current;
      if (manager.state.pendingDelete) manager.cancelDelete();
      else if (manager.state.creating && (event.target as Element | null)?.closest?.('[data-testid="template-name-input"]'))
        manager.cancelCreating();
      else onClose();
    };
    const onMouseDown = (event: MouseEvent) => {
      const target = event.target as Node;
      if (boxRef.current?.contains(target) || layerRef.current?.contains(target)) return;
      latest.current.onClose();
    };
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('mousedown', onMouseDown);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onMouseDown);
    };
  }, [isOpen, boxRef, layerRef]);
}

// Lists, creates, edits and deletes the Markdown templates of the current
// folder's templates folder. Its texts are fixed and do not follow the
// interface language.
export function TemplateManagerDialog({ isOpen, onClose }: TemplateManagerDialogProps) {
  const manager = useTemplateManager(isOpen);
  const boxRef = useRef<HTMLDivElement>(null);
  const layerRef = useRef<HTMLDivElement>(null);
  useDismissal(isOpen, manager, onClose, boxRef, layerRef);
  useModalLayer(isOpen, boxRef);
  if (!isOpen) return null;
  return (
    <>
      <div className="fixed inset-0 z-[100] flex items-center justify-center bg-black/60 backdrop-blur-sm animate-in fade-in duration-200">
        <div
          ref={boxRef}
          tabIndex={-1}
          role="dialog"
          data-testid="template-manager"
          className="outline-none relative w-[800px] max-w-[95vw] max-h-[85vh] flex flex-col rounded-2xl border border-border bg-card text-card-foreground shadow-2xl overflow-hidden animate-in zoom-in-95 fade-in duration-300"
        >
          <div className="h-1 shrink-0 bg-primary" />
          <div className="flex items-center gap-3 px-5 py-4 border-b border-border">
            <div className="p-2 rounded-lg bg-primary/10 text-primary">
              <FileText className="w-5 h-5" />
            </div>
            <div className="flex-1">
              <h2 className="text-lg font-semibold text-foreground">模板管理</h2>
              <p className="text-xs text-muted-foreground">创建和管理笔记templates</p>
            </div>
            <button
              type="button"
              title="关闭"
              className="p-1.5 rounded-lg text-muted-foreground hover:text-foreground hover:bg-muted"
              onClick={onClose}
            >
              <X className="w-5 h-5" />
            </button>
          </div>
          <div className="flex h-[60vh] min-h-0">
            <TemplateList manager={manager} />
            <TemplateEditorPane manager={manager} onClose={onClose} />
          </div>
        </div>
      </div>
      {manager.state.pendingDelete && <DeleteConfirmation manager={manager} layerRef={layerRef} />}
    </>
  );
}
