// Puts `text` in place of the page selection as a plain text node, with the
// caret after it; the WYSIWYG editor takes the change in from its content.
// Only a selection inside editable content of `area` qualifies: anywhere else
// the text would land in the interface's own elements and be lost.
export function insertAtPageSelection(area: HTMLElement | null, text: string): void {
  const selection = window.getSelection();
  if (!selection || selection.rangeCount === 0) return;
  const range = selection.getRangeAt(0);
  if (!isEditableIn(area, range.commonAncestorContainer)) return;
  range.deleteContents();
  const inserted = document.createTextNode(text);
  range.insertNode(inserted);
  range.setStartAfter(inserted);
  range.collapse(true);
  selection.removeAllRanges();
  selection.addRange(range);
}

function isEditableIn(area: HTMLElement | null, node: Node): boolean {
  const element = node instanceof Element ? node : node.parentElement;
  const editable = element?.closest('[contenteditable="true"]');
  return Boolean(area && editable && area.contains(editable));
}
