export type ContentView = 'epub' | 'pdf' | 'editor';

// The view for the active document, by the end of its path. The test is
// exact, so ".PDF" or ".EPUB" in upper case goes to the editor host, which
// also shows its empty state when no document is active.
export function contentViewFor(activeFile: string | null): ContentView {
  if (activeFile?.endsWith('.epub')) return 'epub';
  if (activeFile?.endsWith('.pdf')) return 'pdf';
  return 'editor';
}
