// Renders nothing for now: the outline arrives with its own work.
export function OutlinePanel() {
  return null;
}
