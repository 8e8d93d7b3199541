// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { maxZoom, minZoom, zoomedIn, zoomedOut, zoomStep } from '../../ui/kit/zoom';

describe('zoom limits', () => {
  it('runs from 60 to 200 percent in steps of 10', () => {
    expect([minZoom, maxZoom, zoomStep]).toEqual([60, 200, 10]);
  });
});

describe('zoomedIn and zoomedOut', () => {
  // [stored zoom, after zoom-in, after zoom-out]
  it.each([
    [100, 110, 90],
    [60, 70, 60],
    [70, 80, 60],
    [190, 200, 180],
    [200, 200, 190],
    [65, 75, 60],
    [195, 200, 185],
    [105, 115, 95],
    [59, 69, 60],
    [30, 40, 60],
    [201, 200, 191],
    [250, 200, 240],
    [0, 10, 60],
    [-20, -10, 60],
  ])('from %d: in gives %d, out gives %d', (zoom, afterIn, afterOut) => {
    expect(zoomedIn(zoom)).toBe(afterIn);
    expect(zoomedOut(zoom)).toBe(afterOut);
  });

  function walk(from: number, step: (zoom: number) => number, presses: number): number[] {
    const seen: number[] = [];
    for (let zoom = from, press = 0; press < presses; press += 1) {
      zoom = step(zoom);
      seen.push(zoom);
    }
    return seen;
  }

  it('from 105 steps up off the grid and then stops at 200', () => {
    expect(walk(105, zoomedIn, 11)).toEqual([115, 125, 135, 145, 155, 165, 175, 185, 195, 200, 200]);
  });

  it('from 105 steps down off the grid and then stops at 60', () => {
    expect(walk(105, zoomedOut, 6)).toEqual([95, 85, 75, 65, 60, 60]);
  });
});
