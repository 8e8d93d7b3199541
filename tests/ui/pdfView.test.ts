// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { clampPage, defaultScale, fitToWidth, zoomIn, zoomOut } from '../../ui/viewers/pdfView';

const repeat = (step: (scale: number) => number, times: number) => Array.from({ length: times }).reduce<number>((s) => step(s), defaultScale);

describe('PDF view steps', () => {
  it.each([
    [zoomOut, 4, 0.5],
    [zoomOut, 9, 0.5],
    [zoomIn, 6, 3],
    [zoomIn, 10, 3],
    [zoomIn, 1, 1.75],
  ])('%#: scale after the clicks', (step, times, scale) => {
    expect(repeat(step, times)).toBe(scale);
  });

  it.each([
    [0, 5, 1],
    [6, 5, 5],
    [3, 5, 3],
    [2, 1, 1],
  ])('page %i of %i is shown as %i', (page, count, shown) => {
    expect(clampPage(page, count)).toBe(shown);
  });

  it.each([
    [1200, 800, 600, { width: 600, height: 400 }],
    [500, 700, 600, { width: 500, height: 700 }],
    [600, 900, 600, { width: 600, height: 900 }],
  ])('a %i×%i canvas in %i pixels', (width, height, available, shown) => {
    expect(fitToWidth(width, height, available)).toEqual(shown);
  });
});
