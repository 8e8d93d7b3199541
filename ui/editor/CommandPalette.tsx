// Renders nothing for now: the command palette arrives with its own work.
export function CommandPalette() {
  return null;
}
