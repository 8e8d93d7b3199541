// Renders nothing for now: the folder search panel arrives with its own work.
export function SearchPanel() {
  return null;
}
