// The source editor's view as far as its undo history goes: how many steps it
// holds each way, and one step back or forward.
export interface SourceView {
  undoDepth(): number;
  redoDepth(): number;
  undo(): void;
  redo(): void;
}

// The source editor's view while that editor is mounted, else null. There is
// no source editor yet, so there is never a view.
export function getSourceView(): SourceView | null {
  return null;
}

export function saveActiveDocument(): void {
  // Saving arrives with the document work.
}

export function autoSaveActiveDocument(): void {
  // Saving arrives with the document work.
}
