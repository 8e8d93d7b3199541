// What drawing a diagram's source gave: its SVG or the reason it failed.
export type DiagramResult = { readonly svg: string } | { readonly error: string };

// Drawings by source, so that a diagram whose source did not change is never
// drawn again, however often the preview around it is rebuilt. The oldest
// drawing goes once `limit` are kept (typing inside a diagram leaves one
// source behind per pass).
export class DiagramCache {
  readonly #results = new Map<string, DiagramResult>();
  readonly #limit: number;

  constructor(limit = 200) {
    this.#limit = limit;
  }

  get(source: string): DiagramResult | undefined {
    const result = this.#results.get(source);
    if (result) {
      // Used again: it becomes the newest.
      this.#results.delete(source);
      this.#results.set(source, result);
    }
    return result;
  }

  set(source: string, result: DiagramResult): void {
    this.#results.delete(source);
    this.#results.set(source, result);
    if (this.#results.size > this.#limit) this.#results.delete(this.#results.keys().next().value as string);
  }
}
