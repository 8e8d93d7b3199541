import { textHash } from './textHash';

// A diagram's code block in the preview, and where its drawing goes.
export interface DiagramBlock {
  readonly pre: HTMLPreElement;
  // Where one drawing per source is kept: the block's code-block wrapper, or
  // the element holding the pre (the preview itself at the top level).
  readonly group: Element;
  readonly source: string;
  readonly key: string;
}

export const diagramId = (key: string) => `mermaid-${key}`;
export const diagramErrorId = (key: string) => `error-${key}`;

// The element of `group` marked with the drawing id `id`, if any.
export function markedIn(group: Element, id: string): Element | undefined {
  return [...group.querySelectorAll('[data-mermaid-id]')].find(
    (element) => element.getAttribute('data-mermaid-id') === id,
  );
}

// The non-empty diagram blocks of the preview, in document order.
export function findDiagramBlocks(preview: Element): DiagramBlock[] {
  const blocks: DiagramBlock[] = [];
  for (const code of preview.querySelectorAll('pre code.language-mermaid')) {
    const pre = code.closest('pre') as HTMLPreElement;
    const group = pre.parentElement?.closest('.code-block') ?? pre.parentElement;
    const source = (code.textContent ?? '').trim();
    if (!group || source === '') continue;
    blocks.push({ pre, group, source, key: textHash(source) });
  }
  return blocks;
}
