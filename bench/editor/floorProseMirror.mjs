// What bench/editor/floor.mjs builds the document with in the page: the
// editor's own ProseMirror state and view, without Milkdown.
export { EditorState } from '@milkdown/kit/prose/state';
export { EditorView } from '@milkdown/kit/prose/view';
