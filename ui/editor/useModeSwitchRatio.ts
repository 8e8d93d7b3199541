import { type RefObject, useEffect, useRef } from 'react';
import { useAppStore } from '../store/useAppStore';
import { getSourceView } from './document/documentState';

function scrollRatio(element: HTMLElement): number {
  const range = element.scrollHeight - element.clientHeight;
  return range > 0 ? element.scrollTop / range : 0;
}

function scrollsVertically(element: HTMLElement): boolean {
  const { overflowY } = getComputedStyle(element);
  return (overflowY === 'auto' || overflowY === 'scroll') && element.scrollHeight > element.clientHeight;
}

// In source mode the wrapper does not scroll; the source layout's editor pane
// does. That pane is the nearest scrolling element above the source view.
function sourcePane(wrapper: HTMLElement): HTMLElement | null {
  const view = getSourceView();
  if (!view || !wrapper.contains(view.dom)) return null;
  for (let element = view.dom.parentElement; element && element !== wrapper; element = element.parentElement) {
    if (scrollsVertically(element)) return element;
  }
  return null;
}

function outgoingRatio(wrapper: HTMLElement | null, wasSourceMode: boolean): number {
  if (!wrapper) return 0;
  const pane = wasSourceMode ? sourcePane(wrapper) : null;
  return scrollRatio(pane ?? wrapper);
}

// The scroll ratio of the editor that a mode switch replaces, for the next
// editor to restore; -1 until the first switch. The store's listeners run as
// the mode flips, before React replaces the editor, so the outgoing editor is
// still there to be measured. The ratio stays until the next switch, so
// editors created later for other documents restore it too.
export function useModeSwitchRatio(wrapperRef: RefObject<HTMLElement | null>): RefObject<number> {
  const scrollPosRef = useRef(-1);
  useEffect(
    () =>
      useAppStore.subscribe((state, previous) => {
        if (state.isSourceMode === previous.isSourceMode) return;
        scrollPosRef.current = outgoingRatio(wrapperRef.current, previous.isSourceMode);
      }),
    [wrapperRef],
  );
  return scrollPosRef;
}
