import type { Node } from '@milkdown/kit/prose/model';
import { imageSchema } from '@milkdown/kit/preset/commonmark';
import { $view } from '@milkdown/kit/utils';
import { useAppStore } from '../../store/useAppStore';
import { documentFolder, showLocalImage } from '../images/localImages';

function fill(image: HTMLImageElement, node: Node): void {
  image.setAttribute('src', String(node.attrs.src ?? ''));
  image.setAttribute('alt', String(node.attrs.alt ?? ''));
  if (node.attrs.title) image.setAttribute('title', String(node.attrs.title));
  else image.removeAttribute('title');
  const { activeFile, currentDir } = useAppStore.getState();
  showLocalImage(image, documentFolder(activeFile, currentDir));
}

// The WYSIWYG editor's images: a link to a local file shows through the
// app's origin. The node keeps its link, so the Markdown is written as it
// was read.
export const localImageView = $view(imageSchema.node, () => (initial) => {
  let node = initial;
  const dom = document.createElement('img');
  fill(dom, node);
  return {
    dom,
    update(next) {
      if (next.type !== node.type) return false;
      if (next.attrs.src !== node.attrs.src || next.attrs.alt !== node.attrs.alt || next.attrs.title !== node.attrs.title) {
        fill(dom, next);
      }
      node = next;
      return true;
    },
    ignoreMutation: () => true,
  };
});
