// An export needs a document. A request while none is active is dropped
// rather than remembered, so the export dialog never pops up on its own later,
// when some document becomes active.
export function acceptsExportRequest(activeFile: string | null): boolean {
  return activeFile !== null && activeFile !== '';
}
