import type { PreviewSegment } from './previewSegments';

// Puts the preview's segments into its element, replacing only the nodes of
// segments that changed. Whatever was added after a replaced segment's nodes
// (a rendered diagram or formula) goes with them; renderings after unchanged
// segments stay, their sources being unchanged.
export class PreviewDom {
  readonly #root: HTMLElement;
  #shown: readonly PreviewSegment[] = [];
  #nodes: ChildNode[][] = [];

  constructor(root: HTMLElement) {
    this.#root = root;
  }

  show(segments: readonly PreviewSegment[]): void {
    const shown = this.#shown;
    let head = 0;
    while (head < shown.length && head < segments.length && shown[head] === segments[head]) head++;
    let tail = 0;
    while (
      tail < shown.length - head &&
      tail < segments.length - head &&
      shown[shown.length - 1 - tail] === segments[segments.length - 1 - tail]
    ) {
      tail++;
    }
    const following = this.#nodes.slice(shown.length - tail).find((nodes) => nodes.length > 0)?.[0] ?? null;
    const first = this.#nodes.slice(head, shown.length - tail).find((nodes) => nodes.length > 0)?.[0] ?? following;
    this.#removeFrom(first, following);
    const added = this.#insert(segments.slice(head, segments.length - tail), following);
    this.#nodes = [...this.#nodes.slice(0, head), ...added, ...this.#nodes.slice(shown.length - tail)];
    this.#shown = segments;
  }

  // Removes `first` and the nodes after it up to `following`.
  #removeFrom(first: ChildNode | null, following: ChildNode | null): void {
    let node = first;
    while (node && node !== following) {
      const next = node.nextSibling;
      node.remove();
      node = next;
    }
  }

  #insert(segments: readonly PreviewSegment[], following: ChildNode | null): ChildNode[][] {
    const fragment = document.createDocumentFragment();
    const added = segments.map((segment) => {
      const copy = document.importNode(segment.content, true);
      const nodes = [...copy.childNodes];
      fragment.append(copy);
      return nodes;
    });
    this.#root.insertBefore(fragment, following);
    return added;
  }
}
