import { Plugin } from '@milkdown/kit/prose/state';
import { releaseEditable } from '../document/releaseEditable';

// Empties the editable element once the editor view is destroyed (see
// releaseEditable). Plugin views also end when the editor's plugins change,
// with the view going on; so the element is emptied only once the view is
// found destroyed, a moment later, when it no longer watches its elements
// and so cannot take the emptying for an edit.
export const editableReleasePlugin = new Plugin({
  view: (view) => ({
    destroy: () =>
      queueMicrotask(() => {
        if (view.isDestroyed) releaseEditable(view.dom as HTMLElement);
      }),
  }),
});
