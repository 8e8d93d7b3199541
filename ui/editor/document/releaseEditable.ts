// The web view keeps every edit typed into an editable element among its own
// undo steps for as long as the page lives, and each step holds the element
// it was typed in, with everything that element contains. An editor that
// goes leaves its editable element empty, so that the elements of its
// document go with it: otherwise every document ever typed into stays in
// memory, whole, until the window closes.
export function releaseEditable(editable: HTMLElement): void {
  editable.replaceChildren();
}
