import type { PreviewSegment } from './previewSegments';

// Puts the preview's segments into its element, replacing only the nodes of
// segments that changed. Whatever was added next to a replaced segment's
// nodes (a rendered diagram or formula) goes with them; renderings next to
// unchanged segments stay, their sources being unchanged.
export class PreviewDom {
  readonly #root: HTMLElement;
  #shown: readonly PreviewSegment[] = [];
  #nodes: Node[][] = [];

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
    const preceding = this.#nodes.slice(0, head).findLast((nodes) => nodes.length > 0)?.at(-1) ?? null;
    this.#removeBetween(preceding, following);
    const added = this.#insert(segments.slice(head, segments.length - tail), following);
    this.#nodes = [...this.#nodes.slice(0, head), ...added, ...this.#nodes.slice(shown.length - tail)];
    this.#shown = segments;
  }

  #removeBetween(preceding: Node | null, following: Node | null): void {
    let node = preceding ? preceding.nextSibling : this.#root.firstChild;
    while (node && node !== following) {
      const next: ChildNode | null = node.nextSibling;
      node.remove();
      node = next;
    }
  }

  #insert(segments: readonly PreviewSegment[], following: Node | null): Node[][] {
    const fragment = document.createDocumentFragment();
    // Parsed as the inside of an element, as the sanitiser parsed it.
    const holder = document.createElement('div');
    const added = segments.map((segment) => {
      holder.innerHTML = segment.html;
      const nodes = [...holder.childNodes];
      fragment.append(...nodes);
      return nodes;
    });
    this.#root.insertBefore(fragment, following);
    return added;
  }
}
