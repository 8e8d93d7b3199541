import type { Token, Tokens } from 'marked';
import { childTokens } from './markdownTokens';

// Follows the elements that a document's raw HTML leaves open, so that the
// preview knows where the page's HTML parser is back at the top level and a
// piece of the preview can be parsed, sanitised and replaced on its own.
// It errs towards "open": whatever the parser could treat in a way not
// followed here keeps it open for good: an unclosed comment or tag, a
// raw-text element without its end tag, an end tag out of order, HTML inside
// SVG or MathML, table markup or unclosed elements inside a table cell, and
// an element that hides end tags from the parser left open inside a block
// that Markdown made.

const VOID_ELEMENTS = new Set([
  'area', 'base', 'br', 'col', 'embed', 'hr', 'img', 'input', 'keygen', 'link', 'meta', 'param', 'source', 'track', 'wbr',
]);
// Elements whose content is text up to their end tag.
const RAW_TEXT_ELEMENTS = new Set(['iframe', 'noembed', 'noframes', 'script', 'style', 'textarea', 'title', 'xmp']);
const FOREIGN_ROOTS = new Set(['svg', 'math']);
// Start tags that end SVG or MathML content and go on as HTML.
const FOREIGN_BREAKOUTS = new Set([
  'b', 'big', 'blockquote', 'body', 'br', 'center', 'code', 'dd', 'div', 'dl', 'dt', 'em', 'embed', 'font',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'head', 'hr', 'i', 'img', 'li', 'listing', 'menu', 'meta', 'nobr', 'ol', 'p',
  'pre', 'ruby', 's', 'small', 'span', 'strike', 'strong', 'sub', 'sup', 'table', 'tt', 'u', 'ul', 'var',
]);
const TABLE_PARTS = new Set(['caption', 'col', 'colgroup', 'table', 'tbody', 'td', 'tfoot', 'th', 'thead', 'tr']);
// Open elements that keep the end tags of the list items, quotes and
// paragraphs around them from closing anything.
const END_TAG_BARRIERS = new Set([...TABLE_PARTS, 'applet', 'marquee', 'object', 'select', 'template']);

// A comment, a declaration or processing instruction, or a tag with its
// attributes; group 1 is "/" for an end tag, group 2 the name, group 3 "/"
// when the tag closes itself. A tag without its ">" does not match.
const MARKUP = /<!--[\s\S]*?-->|<!(?!--)[^>]*>|<\?[^>]*>|<(\/?)([a-zA-Z][^\s/>]*)(?:[^>"']|"[^"]*"|'[^']*')*?(\/?)>/g;
// Outside those, what the parser still takes for the start of markup.
const MARKUP_START = /<[a-zA-Z/!?]/;

interface OpenElement {
  name: string;
}

export class HtmlNesting {
  readonly #inCell: boolean;
  #stack: OpenElement[] = [];
  #stuck = false;

  constructor(inCell = false) {
    this.#inCell = inCell;
  }

  get open(): boolean {
    return this.#stuck || this.#stack.length > 0;
  }

  // Follows the raw HTML of a top-level block.
  addBlock(token: Token): void {
    if (token.type === 'html') return this.#add(token.text);
    const before = new Set(this.#stack);
    this.#addInside(token);
    if (this.#stack.some((element) => !before.has(element) && END_TAG_BARRIERS.has(element.name))) this.#stuck = true;
  }

  // A table cell is a world of its own: the parser closes what the cell
  // opened at its end, and end tags for elements outside it do not reach them.
  #addInside(token: Token): void {
    if (token.type === 'html') this.#add(token.text);
    else if (token.type === 'table') {
      const table = token as Tokens.Table;
      for (const cell of [...table.header, ...table.rows.flat()]) this.#addCell(cell.tokens);
    } else for (const child of childTokens(token)) this.#addInside(child);
  }

  #addCell(tokens: Token[]): void {
    const cell = new HtmlNesting(true);
    for (const token of tokens) cell.#addInside(token);
    if (cell.open) this.#stuck = true;
  }

  #add(html: string): void {
    if (this.#stuck) return;
    let end = 0;
    MARKUP.lastIndex = 0;
    for (let match = MARKUP.exec(html); match && !this.#stuck; match = MARKUP.exec(html)) {
      if (MARKUP_START.test(html.slice(end, match.index))) this.#stuck = true;
      end = MARKUP.lastIndex;
      const name = match[2]?.toLowerCase();
      if (!name) continue;
      if (this.#inCell && TABLE_PARTS.has(name)) this.#stuck = true;
      else if (match[1]) this.#close(name);
      else if (RAW_TEXT_ELEMENTS.has(name) && !this.#inForeignContent()) {
        const close = html.toLowerCase().indexOf(`</${name}`, end);
        // In a script, "<!--" can make the parser skip the first end tag.
        if (close < 0 || (name === 'script' && html.slice(end, close).includes('<!--'))) this.#stuck = true;
        MARKUP.lastIndex = end = close;
      } else this.#openElement(name, match[3] === '/');
    }
    if (MARKUP_START.test(html.slice(end))) this.#stuck = true;
  }

  #inForeignContent(): boolean {
    return this.#stack.some((element) => FOREIGN_ROOTS.has(element.name));
  }

  #openElement(name: string, selfClosing: boolean): void {
    if (name === 'plaintext') this.#stuck = true;
    else if (!this.#inForeignContent()) {
      if (!VOID_ELEMENTS.has(name)) this.#stack.push({ name });
    } else if (FOREIGN_BREAKOUTS.has(name) || RAW_TEXT_ELEMENTS.has(name)) this.#stuck = true;
    // Only foreign content honours "/>"; an HTML element stays open.
    else if (!selfClosing) this.#stack.push({ name });
  }

  // Only an end tag of the innermost open element is followed; one for an
  // element further out, or "</p>" and "</br>" in foreign content, keeps the
  // nesting open. A stray end tag opens nothing.
  #close(name: string): void {
    if (this.#stack.at(-1)?.name === name) this.#stack.pop();
    else if (this.#stack.some((element) => element.name === name)) this.#stuck = true;
    else if ((name === 'p' || name === 'br') && this.#inForeignContent()) this.#stuck = true;
  }
}
