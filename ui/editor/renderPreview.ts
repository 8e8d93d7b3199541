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
const purifyConfig: Config = {
  FORBID_TAGS: ['form', 'button', 'select', 'textarea', 'style'],
  SANITIZE_NAMED_PROPS: true,
  FORCE_BODY: true,
};

export function sanitizePreviewHtml(html: string): string {
  return purifier.sanitize(html, purifyConfig);
}

// A rule between pieces that no document can write, for its attribute's
// value is made up anew on every start.
const breakId = crypto.randomUUID();
const pieceBreak = `<hr data-preview-break="${breakId}">`;

// Sanitises pieces of HTML that each leave nothing open in one pass over them
// all, which costs much less than one pass per piece. Should a piece leave
// something open after all, a break lands inside an element; then each piece
// is sanitised on its own, so that every piece stays what the sanitiser made
// of it alone.
export function sanitizePreviewPieces(pieces: string[]): string[] {
  if (pieces.length < 2) return pieces.map(sanitizePreviewHtml);
  const fragment = purifier.sanitize(pieces.join(pieceBreak), { ...purifyConfig, RETURN_DOM_FRAGMENT: true });
  const breaks = fragment ? [...fragment.querySelectorAll(`hr[data-preview-break="${breakId}"]`)] : [];
  if (!fragment || breaks.length !== pieces.length - 1 || breaks.some((rule) => rule.parentNode !== fragment)) {
    return pieces.map(sanitizePreviewHtml);
  }
  const holder = document.createElement('div');
  holder.append(fragment);
  return holder.innerHTML.split(pieceBreak);
}

// The preview's HTML for a Markdown text: marked's rendering with its default
// options, sanitised.
export function renderPreview(text: string): string {
  if (text === '') return '';
  return sanitizePreviewHtml(renderTokens(createPreviewLexer().lex(text)));
}
