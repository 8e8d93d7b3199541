// Renders nothing for now: quick open arrives with its own work.
export function QuickOpen() {
  return null;
}
