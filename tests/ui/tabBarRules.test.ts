// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { tabLabel } from '../../ui/kit/tabLabel';
import { scrollButtons, scrollLeftShowing, tabScrollStep } from '../../ui/shell/tabScroll';

describe('tabLabel', () => {
  it.each([
    ['C:\\Notes\\plan.md', 'plan.md'],
    ['./ideas.md', 'ideas.md'],
    ['/home/ann/notes/todo.txt', 'todo.txt'],
    ['C:\\Notes\\sub/idea.md', 'sub/idea.md'],
    // Outside a Windows path a backslash belongs to the name.
    ['notes/a\\b.md', 'a\\b.md'],
    ['/home/ann/back\\slash.md', 'back\\slash.md'],
    ['./odd\\', 'odd\\'],
    ['未保存文档1.md', '未保存文档1.md'],
    ['plain', 'plain'],
    ['C:\\Notes\\', 'C:\\Notes\\'],
    ['/home/ann/notes/', '/home/ann/notes/'],
    ['C:\\', 'C:\\'],
    ['/', '/'],
    ['C:\\Notes\\a/', 'a/'],
    ['\\\\server\\share\\report.md', 'report.md'],
    ['a//b.md', 'b.md'],
  ])('%s shows %s', (path, label) => {
    expect(tabLabel(path)).toBe(label);
  });
});

describe('scrollButtons', () => {
  it.each([
    // scrollLeft, scrollWidth, clientWidth, left, right
    [0, 500, 500, false, false],
    [0, 501, 500, false, false],
    [0, 502, 500, false, true],
    [0, 1400, 600, false, true],
    [200, 1400, 600, true, true],
    [798, 1400, 600, true, true],
    [799, 1400, 600, true, false],
    [800, 1400, 600, true, false],
    [0.5, 1400, 600, true, true],
    [0, 300, 600, false, false],
  ])('scrolled to %d of %d, %d visible: left %s, right %s', (scrollLeft, scrollWidth, clientWidth, left, right) => {
    expect(scrollButtons({ scrollLeft, scrollWidth, clientWidth })).toEqual({ left, right });
  });

  it('moves 200 px a press', () => {
    expect(tabScrollStep).toBe(200);
  });
});

describe('scrollLeftShowing', () => {
  it.each([
    // scrollLeft, clientWidth, tab start, tab end, new scrollLeft
    ['a tab in view stays put', 200, 600, 300, 420, 200],
    ['a tab touching both edges stays put', 200, 600, 200, 800, 200],
    ['a tab beyond the right edge ends at it', 0, 600, 1280, 1400, 800],
    ['a tab cut by the right edge ends at it', 0, 600, 540, 660, 60],
    ['a tab before the left edge starts at it', 800, 600, 120, 240, 120],
    ['a tab cut by the left edge starts at it', 800, 600, 760, 880, 760],
    ['a tab wider than the strip shows its start', 0, 100, 300, 450, 300],
    ['a tab ending between pixels ends inside the strip', 0, 870, 1025.75, 1200.75, 331],
    ['a tab starting between pixels starts inside the strip', 900, 870, 650.5, 825.5, 650],
  ])('%s', (_name, scrollLeft, clientWidth, start, end, shown) => {
    expect(scrollLeftShowing({ scrollLeft, clientWidth }, { start, end })).toBe(shown);
  });
});
