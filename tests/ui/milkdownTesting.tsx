// The WYSIWYG editor in jsdom, as its tests meet it: shown in a scroll
// wrapper, typed into through its editable element, under fake timers.
import { act, cleanup, render } from '@testing-library/react';
import { Suspense } from 'react';
import { afterEach, beforeEach, vi } from 'vitest';
import { getEditorBinding } from '../../ui/editor/document/documentState';
import { MilkdownEditor } from '../../ui/editor/wysiwyg/MilkdownEditor';
import { WysiwygBodyEditor } from '../../ui/editor/WysiwygBodyEditor';
import { useAppStore } from '../../ui/store/useAppStore';

export const wait = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

// Every test of a file under fake timers, without typewriter centring, and
// with what it rendered taken away after it.
export function withEditorTimers(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    useAppStore.setState({ typewriterMode: false });
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });
}

// The host's scroll wrapper, which the editor looks up when it mounts.
export function scrollWrapper(): HTMLElement {
  const wrapper = document.createElement('div');
  wrapper.setAttribute('data-scroll-wrapper', '');
  document.body.append(wrapper);
  return wrapper;
}

// `withFrontMatter` shows the editor as the host does, behind the component
// that keeps a front-matter block out of it; `history` gives it the texts
// before `content`.
export async function showEditor(
  content: string,
  { scrollRatio = -1, wrapper = scrollWrapper(), withFrontMatter = false, history = undefined as string[] | undefined } = {},
) {
  const onChange = vi.fn<(markdown: string) => void>();
  const scrollPosRef = { current: scrollRatio };
  const props = { content, history, onChange, scrollPosRef };
  const editor = withFrontMatter ? (
    <Suspense>
      <WysiwygBodyEditor {...props} />
    </Suspense>
  ) : (
    <MilkdownEditor {...props} />
  );
  const view = render(editor, { container: wrapper });
  for (let step = 0; step < 50 && !getEditorBinding(); step += 1) await wait(1);
  const binding = getEditorBinding();
  if (!binding) throw new Error('the editor never mounted');
  const editable = wrapper.querySelector<HTMLElement>('.milkdown .editor[role="textbox"]');
  if (!editable) throw new Error('no editable element');
  return { ...view, wrapper, onChange, binding, editable, scrollPosRef };
}

// Types as the web view would: by changing the editable text, which the
// editor reads back from the DOM.
export async function typeAtStart(editable: HTMLElement, text: string, block = 'p') {
  const node = editable.querySelector(block)?.firstChild;
  if (!(node instanceof Text)) throw new Error('no text to type into');
  node.data = text + node.data;
  await wait(0);
}

export function selectIn(editable: HTMLElement, selector: string) {
  const node = editable.querySelector(selector)?.firstChild;
  if (!node) throw new Error(`nothing to select in ${selector}`);
  editable.focus();
  document.getSelection()?.setBaseAndExtent(node, 0, node, 1);
  document.dispatchEvent(new Event('selectionchange'));
}
