// The editor zoom, in percent. The status bar's buttons and the editor's
// Ctrl+wheel share these limits and this step. A stored value outside the
// limits is left alone until the user moves it: the step towards the range
// lands on the nearest limit, the step away from it moves by one step.
export const minZoom = 60;
export const maxZoom = 200;
export const zoomStep = 10;

export function zoomedIn(zoom: number): number {
  return Math.min(maxZoom, zoom + zoomStep);
}

export function zoomedOut(zoom: number): number {
  return Math.max(minZoom, zoom - zoomStep);
}
