import type { Mermaid } from 'mermaid';
import { DiagramCache, type DiagramResult } from './diagramCache';
import { type DiagramBlock, diagramErrorId, diagramId, findDiagramBlocks, markedIn } from './diagramBlocks';
import { loadMermaid } from './libraries';
import type { Stopped } from './usePreviewPasses';

const drawings = new DiagramCache();

function errorText(thrown: unknown): string {
  if (thrown instanceof Error) return thrown.message;
  const message = (thrown as { message?: unknown } | null)?.message;
  return typeof message === 'string' ? message : String(thrown);
}

async function draw(mermaid: Mermaid, block: DiagramBlock): Promise<DiagramResult> {
  const id = diagramId(block.key);
  try {
    return { svg: (await mermaid.render(id, block.source)).svg };
  } catch (thrown) {
    return { error: errorText(thrown) };
  } finally {
    // Mermaid draws in a scratch element of the page's body; none stays.
    document.getElementById(`d${id}`)?.remove();
  }
}

// Puts a drawing right after its block: a diagram replaces the block's error
// box; an error box is added once per group and source.
function showResult(block: DiagramBlock, result: DiagramResult): void {
  const errorId = diagramErrorId(block.key);
  const box = document.createElement('div');
  if ('svg' in result) {
    box.className = 'mermaid-container';
    box.setAttribute('data-mermaid-id', diagramId(block.key));
    box.innerHTML = result.svg;
    markedIn(block.group, errorId)?.remove();
  } else {
    if (markedIn(block.group, errorId)) return;
    box.className = 'mermaid-error';
    box.setAttribute('data-mermaid-id', errorId);
    box.textContent = `Diagram render failed: ${result.error}`;
  }
  block.pre.after(box);
}

// Draws each diagram block of the preview that has no drawing yet, one after
// another. Mermaid is loaded only for a preview that has a diagram.
export async function drawDiagrams(preview: HTMLElement, stopped: Stopped): Promise<void> {
  const pending = (blocks: DiagramBlock[]) => blocks.filter((block) => !markedIn(block.group, diagramId(block.key)));
  const blocks = pending(findDiagramBlocks(preview));
  if (blocks.length === 0) return;
  let mermaid: Mermaid;
  try {
    mermaid = await loadMermaid();
  } catch {
    return;
  }
  for (const block of blocks) {
    if (stopped()) return;
    // The preview may have changed while an earlier block was drawn.
    if (!preview.contains(block.pre) || pending([block]).length === 0) continue;
    let result = drawings.get(block.source);
    if (!result) {
      result = await draw(mermaid, block);
      drawings.set(block.source, result);
      if (stopped()) return;
      if (!preview.contains(block.pre) || pending([block]).length === 0) continue;
    }
    showResult(block, result);
  }
}
