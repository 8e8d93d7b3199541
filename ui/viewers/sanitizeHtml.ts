import DOMPurify from 'dompurify';

// Removes scripts, frames, objects, embeds, forms and quoted event
// attributes from a chapter, pattern by pattern. Patterns see text, not
// markup, so what they miss is left to the DOM pass of `cleanChapterHtml`.
const removals = [
  /<script\b[^<]*(?:(?!<\/script>)<[^<]*)*<\/script>/gi,
  /<iframe\b[^<]*(?:(?!<\/iframe>)<[^<]*)*<\/iframe>/gi,
  /<object\b[^<]*(?:(?!<\/object>)<[^<]*)*<\/object>/gi,
  /<embed\b[^>]*>/gi,
  /<form\b[^<]*(?:(?!<\/form>)<[^<]*)*<\/form>/gi,
  /on\w+="[^"]*"/gi,
  /on\w+='[^']*'/gi,
];

export function sanitizeHtml(html: string): string {
  return removals.reduce((text, pattern) => text.replace(pattern, ''), html);
}

// What may never come from a book: anything that runs script, embeds
// another document, submits, or changes how the page resolves addresses or
// looks as a whole. DOMPurify already drops scripts, event attributes and
// script addresses; the lists name the rest. The book's ids and names get
// the preview's prefix, so none of them stands in for one of the program's.
const purifyConfig = {
  FORBID_TAGS: ['style', 'link', 'meta', 'base', 'form', 'iframe', 'frame', 'frameset', 'object', 'embed', 'portal'],
  FORBID_ATTR: ['srcdoc', 'action', 'formaction'],
  SANITIZE_NAMED_PROPS: true,
};

// A chapter ready to be put into the page.
export function cleanChapterHtml(html: string): string {
  return DOMPurify.sanitize(sanitizeHtml(html), purifyConfig);
}
