import { describe, expect, it } from 'vitest';
import { createScrollSync, restoreScrollRatio, type ScrollPanes } from '../../ui/editor/source/scrollSync';

// A pane as far as scrolling goes.
function pane(scrollHeight: number, clientHeight: number, scrollTop = 0): HTMLElement {
  return { scrollHeight, clientHeight, scrollTop } as HTMLElement;
}

function syncOf(panes: ScrollPanes) {
  const frames: (() => void)[] = [];
  const sync = createScrollSync(
    () => panes,
    (callback) => frames.push(callback),
  );
  const endFrame = () => frames.splice(0).forEach((callback) => callback());
  return { sync, endFrame };
}

describe('scroll sync', () => {
  it.each([
    ['the editor moves the preview', 'editor', 500, { editor: 500, preview: 1000 }],
    ['the preview moves the editor', 'preview', 1500, { editor: 750, preview: 1500 }],
  ] as const)('%s to the same ratio of its own range', (_name, side, scrollTop, expected) => {
    const panes = { editor: pane(2000, 1000), preview: pane(3000, 1000) };
    panes[side].scrollTop = scrollTop;
    syncOf(panes).sync(side);
    expect({ editor: panes.editor.scrollTop, preview: panes.preview.scrollTop }).toEqual(expected);
  });

  it.each([
    ['the preview has no range', { editor: pane(2000, 1000, 500), preview: pane(800, 1000, 0) }],
    ['the editor has no range', { editor: pane(1000, 1000, 0), preview: pane(3000, 1000, 300) }],
  ])('leaves both panes alone when %s', (_name, panes) => {
    const before = { editor: panes.editor.scrollTop, preview: panes.preview.scrollTop };
    const { sync } = syncOf(panes);
    sync('editor');
    sync('preview');
    expect({ editor: panes.editor.scrollTop, preview: panes.preview.scrollTop }).toEqual(before);
  });

  it('does nothing while a pane is missing, and the other side may drive after', () => {
    const panes: ScrollPanes = { editor: pane(2000, 1000, 500), preview: null };
    const { sync } = syncOf(panes);
    sync('editor');
    panes.preview = pane(3000, 1000, 1500);
    sync('preview');
    expect(panes.editor?.scrollTop).toBe(750);
  });

  it('takes the mirrored pane’s scroll event for an echo until the frame ends', () => {
    const panes = { editor: pane(2000, 1000, 500), preview: pane(3000, 1000) };
    const { sync, endFrame } = syncOf(panes);
    sync('editor');
    panes.editor.scrollTop = 0; // would move if the echo were mirrored back
    panes.preview.scrollTop = 1000;
    sync('preview');
    expect(panes.editor.scrollTop).toBe(0);
    endFrame();
    panes.preview.scrollTop = 1500;
    sync('preview');
    expect(panes.editor.scrollTop).toBe(750);
  });

  it('takes a scroll event a frame late, at the position just set, for an echo though the pane has grown', () => {
    const panes = { editor: pane(2000, 1000, 500), preview: pane(3000, 1000) };
    const { sync, endFrame } = syncOf(panes);
    sync('editor');
    expect(panes.preview.scrollTop).toBe(1000);
    endFrame();
    panes.preview = pane(6000, 1000, 1000);
    sync('preview');
    expect(panes.editor.scrollTop).toBe(500);
    // The next scroll of the preview is the user's again.
    sync('preview');
    expect(panes.editor.scrollTop).toBe(200);
  });
});

describe('scroll restore', () => {
  function chain() {
    const outer = document.createElement('div');
    const inner = document.createElement('div');
    const start = document.createElement('div');
    outer.append(inner);
    inner.append(start);
    for (const [element, scrollHeight, clientHeight] of [
      [outer, 3000, 1000],
      [inner, 500, 500],
      [start, 100, 100],
    ] as const) {
      Object.defineProperty(element, 'scrollHeight', { value: scrollHeight });
      Object.defineProperty(element, 'clientHeight', { value: clientHeight });
    }
    return { outer, inner, start };
  }

  it('scrolls the first element upwards that has something to scroll', () => {
    const { outer, inner, start } = chain();
    restoreScrollRatio(start, 0.25);
    expect([outer.scrollTop, inner.scrollTop, start.scrollTop]).toEqual([500, 0, 0]);
  });
});
