// Reports the editor's whole text at most once per animation frame: every
// report hands the host a copy of the document, and the host renders the
// preview from it. A change made inside a frame that already had its report
// is reported when the frame ends, or at once when someone needs the text
// first (a save), through `reportFlushed`.
export class ChangeReporter {
  readonly #readText: () => string;
  readonly #reportEdit: (text: string) => void;
  readonly #reportFlushed: (text: string) => void;
  #reported: string;
  #guarded = false;
  #pending = false;
  #frame = 0;

  constructor(readText: () => string, reportEdit: (text: string) => void, reportFlushed: (text: string) => void) {
    this.#readText = readText;
    this.#reportEdit = reportEdit;
    this.#reportFlushed = reportFlushed;
    this.#reported = readText();
  }

  changed(): void {
    if (this.#guarded) this.#pending = true;
    else this.#send();
  }

  // Reports a change the guard held back, unless the text is what was
  // reported last.
  flush(): void {
    if (!this.#pending) return;
    this.#pending = false;
    const text = this.#readText();
    if (text === this.#reported) return;
    this.#reported = text;
    this.#reportFlushed(text);
  }

  dispose(): void {
    cancelAnimationFrame(this.#frame);
  }

  #send(): void {
    this.#guarded = true;
    this.#pending = false;
    this.#reported = this.#readText();
    this.#reportEdit(this.#reported);
    this.#frame = requestAnimationFrame(() => {
      this.#guarded = false;
      if (this.#pending) this.#send();
    });
  }
}
