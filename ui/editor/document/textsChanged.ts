// Tells whoever listens (the journal of unsaved texts) that a document's
// text, or what is on disk of it, may have changed: the listener looks
// again a moment later. One listener for the page, none until it starts.

let listener: (() => void) | null = null;

export function onTextsChanged(next: (() => void) | null): void {
  listener = next;
}

export function textsChanged(): void {
  listener?.();
}
