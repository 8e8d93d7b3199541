import { useEffect } from 'react';
import { useAppStore } from '../../store/useAppStore';

export const typewriterDelay = 50;

// Scrolls the wrapper so that the element holding the page's caret sits in
// its vertical middle. Without a wrapper of the editor's own, the nearest
// scroll wrapper around the caret serves. A caret outside the editor's own
// wrapper (in the editor shown while this one is kept hidden) moves nothing.
export function centreCaret(editorWrapper: Element | null): void {
  const anchor = document.getSelection()?.anchorNode;
  if (!anchor) return;
  const element = anchor.parentElement ?? anchor;
  if (!(element instanceof Element)) return;
  const wrapper = editorWrapper ?? element.closest('[data-scroll-wrapper]');
  if (!wrapper?.contains(element)) return;
  const box = wrapper.getBoundingClientRect();
  const line = element.getBoundingClientRect();
  wrapper.scrollBy({ top: line.top - box.top - box.height / 2 + line.height / 2, behavior: 'smooth' });
}

// While typewriter mode is on, the caret is centred a moment after the
// selection settles; a burst of selection changes (typing) centres once.
export function useTypewriterCentring(getWrapper: () => Element | null): void {
  const typewriterMode = useAppStore((state) => state.typewriterMode);
  useEffect(() => {
    if (!typewriterMode) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const restart = () => {
      clearTimeout(timer);
      timer = setTimeout(() => centreCaret(getWrapper()), typewriterDelay);
    };
    document.addEventListener('selectionchange', restart);
    return () => {
      document.removeEventListener('selectionchange', restart);
      clearTimeout(timer);
    };
  }, [typewriterMode, getWrapper]);
}
