// Renders nothing for now: the editor host arrives with the document editing work.
export function EditorHost() {
  return null;
}
