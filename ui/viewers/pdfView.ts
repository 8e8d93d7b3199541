// The PDF view's page and zoom steps, and how a page is fitted to the view.

export const defaultScale = 1.5;
const minScale = 0.5;
const maxScale = 3;
const scaleStep = 0.25;

export const zoomIn = (scale: number) => Math.min(maxScale, scale + scaleStep);
export const zoomOut = (scale: number) => Math.max(minScale, scale - scaleStep);
export const clampPage = (page: number, pageCount: number) => Math.max(1, Math.min(pageCount, page));

// A canvas wider than the available width is shown at that width with its
// proportions kept; a narrower one at its own pixel size.
export function fitToWidth(width: number, height: number, available: number): { width: number; height: number } {
  if (width <= available) return { width, height };
  return { width: available, height: (height * available) / width };
}
