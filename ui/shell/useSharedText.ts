import { useLayoutEffect, useRef } from 'react';

// For an element whose text is shared with code outside React: the document
// code writes save messages, counts and the encoding straight into the status
// bar's elements by their ids. React must not own that text. If it rendered
// the text as children it would keep its own idea of the element's content,
// and its next update would overwrite, or lose track of, what the document
// code wrote. So the element is rendered without children and this hook
// writes `text` into it through the DOM, once on mount and again only when
// `text` itself changes; between those moments the element keeps whatever was
// last written. The layout effect fills the element before the first paint.
export function useSharedText<E extends HTMLElement>(text: string) {
  const element = useRef<E>(null);
  useLayoutEffect(() => {
    if (element.current) element.current.textContent = text;
  }, [text]);
  return element;
}
