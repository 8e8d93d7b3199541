import DOMPurify, { type Config } from 'dompurify';
import { createPreviewLexer, renderTokens } from './previewMarked';

// The preview lives in the program's own page, which can call every native
// command, and shows whatever raw HTML the document holds. Script, event
// handlers and script addresses never get in (DOMPurify's defaults, which
// also keep out frames, objects and embeds); forms and their controls are
// kept out so a document cannot post anything, and style elements so it
// cannot restyle the program around it. Ids and names get a prefix, so the
// document's elements cannot stand in for the program's own (the status bar
// is written through its element ids). Task-list checkboxes, code classes,
// images and links stay. The HTML is parsed as the inside of a body, as the
// page parses it, also where it starts with a comment, a stray end tag or
// white space (which a parser still outside the body would drop).
const purifier = DOMPurify(window);

// What the sanitiser puts before every id and name of the document's.
export const previewIdPrefix = 'user-content-';

const purifyConfig: Config = {
  FORBID_TAGS: ['form', 'button', 'select', 'textarea', 'style'],
  SANITIZE_NAMED_PROPS: true,
  FORCE_BODY: true,
};

function sanitizePreviewHtml(html: string): string {
  return purifier.sanitize(html, purifyConfig);
}

function sanitizedFragment(html: string): DocumentFragment {
  return purifier.sanitize(html, { ...purifyConfig, RETURN_DOM_FRAGMENT: true }) ?? new DocumentFragment();
}

// A rule between pieces that no document can write, for its attribute's
// value is made up anew on every start.
const breakId = crypto.randomUUID();
const pieceBreak = `<hr data-preview-break="${breakId}">`;

// Moves the nodes of `whole` into one fragment per stretch between `breaks`.
function splitAt(whole: DocumentFragment, breaks: Element[]): DocumentFragment[] {
  const pieces = breaks.map((rule) => {
    const piece = whole.ownerDocument.createDocumentFragment();
    while (whole.firstChild && whole.firstChild !== rule) piece.append(whole.firstChild);
    rule.remove();
    return piece;
  });
  return [...pieces, whole];
}

// The sanitised nodes of pieces of HTML that each leave nothing open, from
// one pass over them all, which costs much less than one pass per piece.
// Should a piece leave something open after all, a break lands inside an
// element; then each piece is sanitised on its own. The nodes are the
// sanitiser's own: HTML that was sanitised is never parsed again, where it
// could parse into something else.
export function sanitizePreviewPieces(pieces: string[]): DocumentFragment[] {
  const marked = pieces.filter((piece) => piece !== '');
  if (marked.length < 2) return pieces.map(sanitizedFragment);
  const whole = sanitizedFragment(marked.join(pieceBreak));
  const breaks = [...whole.querySelectorAll(`hr[data-preview-break="${breakId}"]`)];
  if (breaks.length !== marked.length - 1 || breaks.some((rule) => rule.parentNode !== whole)) {
    return pieces.map(sanitizedFragment);
  }
  const sanitised = splitAt(whole, breaks);
  let next = 0;
  return pieces.map((piece) => (piece === '' ? new DocumentFragment() : sanitised[next++]));
}

// The preview's HTML for a Markdown text: marked's rendering with its default
// options, sanitised.
export function renderPreview(text: string): string {
  if (text === '') return '';
  return sanitizePreviewHtml(renderTokens(createPreviewLexer().lex(text)));
}
