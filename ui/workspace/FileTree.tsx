// Renders nothing for now: the file browser arrives with its own work.
export function FileTree() {
  return null;
}
