import { previewIdPrefix } from './renderPreview';

// Links the link opener hands to the default application.
const outsideSchemes = new Set(['http:', 'https:', 'mailto:', 'tel:']);

// The scheme of an absolute address ("https:"); empty for a relative one.
function schemeOf(href: string): string {
  try {
    return new URL(href).protocol;
  } catch {
    return '';
  }
}

// The element of the preview that a link to "#name" means: the document's
// own ids and names carry the sanitiser's prefix.
function fragmentTarget(root: HTMLElement, fragment: string): Element | undefined {
  let name: string;
  try {
    name = decodeURIComponent(fragment);
  } catch {
    name = fragment;
  }
  const wanted = previewIdPrefix + name;
  return [...root.querySelectorAll('[id], a[name]')].find(
    (element) => element.id === wanted || element.getAttribute('name') === wanted,
  );
}

// A click on a link in the preview. The preview is part of the program's
// page, so a link that leads anywhere but outside (a relative link such as
// "home.md" means an address of the program's own) does nothing; a link to
// a place in the document ("#part") scrolls the preview there. Links to the
// web, mail and phone go on to the link opener.
export function followPreviewLink(event: MouseEvent, root: HTMLElement): void {
  if (event.defaultPrevented || !(event.target instanceof Element)) return;
  const link = event.target.closest('a[href]');
  if (!link || !root.contains(link)) return;
  const href = link.getAttribute('href') ?? '';
  if (outsideSchemes.has(schemeOf(href))) return;
  event.preventDefault();
  if (href.startsWith('#')) fragmentTarget(root, href.slice(1))?.scrollIntoView({ block: 'start' });
}
