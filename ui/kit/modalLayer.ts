import { useLayoutEffect, useRef, type RefObject } from 'react';
import { isHistoryShortcut } from './toolbarRules';

// Every dialog and overlay of the shell is a modal layer: while one is open it
// holds the keyboard. It takes the focus when it opens, the focus never
// leaves it (Tab cycles inside it; focus that strays outside comes back), a
// key whose target lies outside the innermost layer is stopped before any
// other handler of the page sees it (typing, Backspace and the editors' own
// shortcuts never reach the document behind), and closing it gives the focus
// back to where it was when it opened. Layers stack: a question opened over
// a dialog is the innermost layer until it closes.
//
// The page's selection leaves the editors while a layer is open. The web view
// types into the editable element that holds the selection whenever the
// focus is on an element that takes no text, such as a dialog's panel or a
// button, wherever the key's target lies: a dialog opened with a click (the
// click focused a button, not the editor) would otherwise let letters,
// Backspace and Enter change the document behind it.

interface EditorSelection {
  editable: HTMLElement;
  range: Range;
}

interface ModalLayer {
  panel: RefObject<HTMLElement | null>;
  // Where the focus was when the layer opened.
  returnTo: Element | null;
  // The editor that held the page's selection then, and that selection: it
  // comes back, with the focus, when the layer closes.
  editorSelection: EditorSelection | null;
  // Escape closes layers that give this, wherever the key's target lies.
  onEscape: RefObject<(() => void) | undefined>;
}

const layers: ModalLayer[] = [];

// A layer takes the focus when it opens: on its field marked data-autofocus,
// else on its panel. The field has it at once, in the commit that draws it:
// given a moment later, a key typed in between reached the panel, which
// takes no text, and was lost.
const initialFocusSelector = '[data-autofocus]';
const focusableSelector =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';

// Whether a modal layer is open: the shell's own shortcuts then stay away
// from the document behind it.
export function modalLayerOpen(): boolean {
  return layers.length > 0;
}

function innermost(): ModalLayer | undefined {
  return layers.at(-1);
}

function focusInto(panel: HTMLElement | null): void {
  if (panel === null) return;
  const target = panel.querySelector<HTMLElement>(initialFocusSelector) ?? panel;
  target.focus({ preventScroll: true });
}

// An element can take keys again when it is still in the page and not inside
// a part hidden from the user meanwhile (the editor of a document that is no
// longer shown).
function canTakeFocusBack(element: Element | null): element is HTMLElement {
  return element instanceof HTMLElement && element.isConnected && element.closest('[aria-hidden="true"]') === null;
}

// The editable element holding the page's selection, and that selection.
function editorSelection(): EditorSelection | null {
  const selection = document.getSelection();
  if (selection === null || selection.rangeCount === 0) return null;
  const range = selection.getRangeAt(0);
  const start = range.startContainer;
  const element = start instanceof Element ? start : start.parentElement;
  const editable = element?.closest<HTMLElement>('[contenteditable="true"]') ?? null;
  return editable === null ? null : { editable, range: range.cloneRange() };
}

// Takes the selection out of the editor, once the focus has left it: an
// editor that still had the focus would put its caret back.
function clearEditorSelection(held: EditorSelection | null): void {
  if (held === null) return;
  if (held.editable.contains(document.activeElement)) held.editable.blur();
  document.getSelection()?.removeAllRanges();
}

function giveSelectionBack({ editable, range }: EditorSelection): void {
  editable.focus({ preventScroll: true });
  if (!editable.contains(range.startContainer)) return;
  const selection = document.getSelection();
  selection?.removeAllRanges();
  selection?.addRange(range);
}

// Tab and Shift+Tab wrap around at the panel's ends.
function cycleFocus(event: KeyboardEvent, panel: HTMLElement): void {
  const focusable = [...panel.querySelectorAll<HTMLElement>(focusableSelector)].filter((element) => element.getClientRects().length > 0);
  if (focusable.length === 0) {
    event.preventDefault();
    panel.focus({ preventScroll: true });
    return;
  }
  const [first, last] = [focusable[0], focusable[focusable.length - 1]];
  const active = document.activeElement;
  if (event.shiftKey && (active === first || active === panel)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && active === last) {
    event.preventDefault();
    first.focus();
  }
}

function onKeyDown(event: KeyboardEvent): void {
  const layer = innermost();
  const panel = layer?.panel.current ?? null;
  // Keys of the page reach its elements; one sent to the window itself was
  // made by the page's own code.
  if (layer === undefined || panel === null || !(event.target instanceof Node)) return;
  const inside = panel.contains(event.target);
  if (event.key === 'Escape' && layer.onEscape.current) {
    event.preventDefault();
    event.stopImmediatePropagation();
    layer.onEscape.current();
    return;
  }
  if (!inside) {
    focusInto(panel);
    // Escape changes no text; a dialog with Escape rules of its own (the
    // template manager's) still hears it.
    if (event.key === 'Escape') return;
    event.preventDefault();
    event.stopImmediatePropagation();
    return;
  }
  if (event.key === 'Tab') cycleFocus(event, panel);
  else if (undoesOutsideField(event)) event.preventDefault();
}

// The web view's own undo and redo act on the page's last edits wherever the
// focus is, so Mod+Z on a dialog's button would undo typing in the document
// behind it. In a field of the dialog they act on that field.
function undoesOutsideField(event: KeyboardEvent): boolean {
  const target = event.target as HTMLElement;
  const field = target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target.isContentEditable;
  return !field && isHistoryShortcut({ ctrlKey: event.ctrlKey, metaKey: event.metaKey, key: event.key.toLowerCase() });
}

function onFocusIn(event: FocusEvent): void {
  const panel = innermost()?.panel.current ?? null;
  if (panel === null || panel.contains(event.target as Node)) return;
  focusInto(panel);
  // Focus that strayed into an editor (one shown meanwhile) put the page's
  // selection there.
  const strayed = editorSelection();
  if (strayed !== null && !panel.contains(strayed.editable)) clearEditorSelection(strayed);
}

// The listeners sit on the window in the capture phase, ahead of every
// handler of the page, and only while a layer is open.
function listen(on: boolean): void {
  const method = on ? window.addEventListener : window.removeEventListener;
  method('keydown', onKeyDown, true);
  method('focusin', onFocusIn, true);
}

function openLayer(layer: ModalLayer): void {
  if (layers.length === 0) listen(true);
  layers.push(layer);
  focusInto(layer.panel.current);
  clearEditorSelection(layer.editorSelection);
}

// A click that closed the layer (into the editor, at another place) has put
// the focus and caret where the user wants them, and giving back the old
// ones would send the next keys astray.
function focusMovedOn(layer: ModalLayer): boolean {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body && active.isConnected && !layer.panel.current?.contains(active);
}

function closeLayer(layer: ModalLayer): void {
  const index = layers.indexOf(layer);
  if (index === -1) return;
  const wasInnermost = index === layers.length - 1;
  layers.splice(index, 1);
  if (layers.length === 0) listen(false);
  if (!wasInnermost || focusMovedOn(layer)) return;
  // The editor takes its selection back even when a click on a button
  // opened the layer: the focus left on that button would type at the
  // selection given back.
  const held = layer.editorSelection;
  if (held !== null && canTakeFocusBack(held.editable)) giveSelectionBack(held);
  else if (canTakeFocusBack(layer.returnTo)) layer.returnTo.focus({ preventScroll: true });
  else if (layers.length > 0) focusInto(innermost()!.panel.current);
}

// Makes `panelRef`'s element a modal layer while `isOpen` holds. The panel
// should carry tabIndex -1, so a click on its plain parts keeps the focus in
// it. `onEscape`, when given, closes it on Escape. The layer opens in the
// commit that draws the panel: opened after the paint, it would leave a key
// pressed in between to the editor behind the dialog the user already sees.
export function useModalLayer(isOpen: boolean, panelRef: RefObject<HTMLElement | null>, onEscape?: () => void): void {
  const escape = useRef(onEscape);
  escape.current = onEscape;
  useLayoutEffect(() => {
    if (!isOpen) return;
    const layer: ModalLayer = {
      panel: panelRef,
      returnTo: document.activeElement,
      editorSelection: editorSelection(),
      onEscape: escape,
    };
    openLayer(layer);
    return () => closeLayer(layer);
  }, [isOpen, panelRef]);
}
