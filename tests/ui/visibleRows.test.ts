// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { rowAfterKey, rowHeight, rowsInView, scrollToShow } from '../../ui/lib/visibleRows';

describe('rowsInView', () => {
  it.each([
    { what: 'the top of a long list', top: 0, height: 10 * rowHeight, count: 1000, range: { start: 0, end: 20 } },
    { what: 'the middle', top: 500 * rowHeight, height: 10 * rowHeight, count: 1000, range: { start: 490, end: 520 } },
    { what: 'a row cut by the top edge', top: 500 * rowHeight + 1, height: 10 * rowHeight, count: 1000, range: { start: 490, end: 521 } },
    { what: 'the end', top: 990 * rowHeight, height: 10 * rowHeight, count: 1000, range: { start: 980, end: 1000 } },
    { what: 'a list shorter than the viewport', top: 0, height: 10 * rowHeight, count: 3, range: { start: 0, end: 3 } },
    { what: 'the list still below the viewport', top: -50, height: 10 * rowHeight, count: 1000, range: { start: 0, end: 20 } },
    { what: 'an empty list', top: 0, height: 10 * rowHeight, count: 0, range: { start: 0, end: 0 } },
  ])('draws $what', ({ top, height, count, range }) => {
    expect(rowsInView(top, height, count)).toEqual(range);
  });
});

describe('rowAfterKey', () => {
  it.each([
    { key: 'ArrowDown', from: 5, to: 6 },
    { key: 'ArrowUp', from: 5, to: 4 },
    { key: 'ArrowUp', from: 0, to: 0 },
    { key: 'ArrowDown', from: 99, to: 99 },
    { key: 'PageDown', from: 5, to: 14 },
    { key: 'PageUp', from: 5, to: 0 },
    { key: 'End', from: 5, to: 99 },
    { key: 'Home', from: 50, to: 0 },
    { key: 'Enter', from: 5, to: null },
  ])('$key from $from leads to $to', ({ key, from, to }) => {
    expect(rowAfterKey(key, from, 100, 10)).toBe(to);
  });

  it('leads nowhere in an empty list', () => {
    expect(rowAfterKey('End', 0, 0, 10)).toBeNull();
  });
});

describe('scrollToShow', () => {
  const height = 10 * rowHeight;
  it.each([
    { what: 'a row in view stays', index: 5, top: 0, to: 0 },
    { what: 'a row above comes to the top', index: 5, top: 20 * rowHeight, to: 5 * rowHeight },
    { what: 'a row below comes to the bottom', index: 50, top: 0, to: 51 * rowHeight - height },
    { what: 'a row cut by the bottom edge comes whole', index: 9, top: 1, to: 1 },
    { what: 'a row cut by the bottom edge, lower', index: 10, top: 1, to: 11 * rowHeight - height },
  ])('$what', ({ index, top, to }) => {
    expect(scrollToShow(index, top, height)).toBe(to);
  });
});
