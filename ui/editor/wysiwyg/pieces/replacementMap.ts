import type { Node as ProseNode } from '@milkdown/kit/prose/model';
import { StepMap } from '@milkdown/kit/prose/transform';
import type { SyntaxBlock } from '../sourceKeepingWriter';

// Where each place of the document shown while loading is in the document
// read anew in its place: in the block read from the same place of the text,
// at the same offset inside it as far as that block reaches. A block read
// from a place the other document has no block at counts as removed, or
// added. Both documents come with the syntax tree's top-level nodes they were
// read from, one each; without those, everything from the first difference
// on counts as replaced.
export function replacementMap(shown: ProseNode, shownBlocks: SyntaxBlock[], whole: ProseNode, wholeBlocks: SyntaxBlock[]): StepMap {
  const shownStarts = blockStarts(shown, shownBlocks);
  const wholeStarts = blockStarts(whole, wholeBlocks);
  if (!shownStarts || !wholeStarts) return differenceMap(shown, whole);
  const ranges: number[] = [];
  let at = 0;
  let i = 0;
  let j = 0;
  while (i < shown.childCount || j < whole.childCount) {
    const inShown = i < shown.childCount ? shown.child(i).nodeSize : 0;
    const inWhole = j < whole.childCount ? whole.child(j).nodeSize : 0;
    if (i < shown.childCount && j < whole.childCount && shownStarts[i] === wholeStarts[j]) {
      // A block whose length changed gains or loses at its end.
      const common = Math.min(inShown, inWhole) - 1;
      if (inShown !== inWhole) ranges.push(at + Math.max(common, 0), Math.max(inShown - inWhole, 0), Math.max(inWhole - inShown, 0));
      at += inShown;
      i += 1;
      j += 1;
    } else if (j >= whole.childCount || (i < shown.childCount && shownStarts[i] < wholeStarts[j])) {
      ranges.push(at, inShown, 0);
      at += inShown;
      i += 1;
    } else {
      ranges.push(at, 0, inWhole);
      j += 1;
    }
  }
  return new StepMap(ranges);
}

// The offset in the text of each top-level node, or null when the nodes and
// the syntax tree's blocks do not pair up.
function blockStarts(doc: ProseNode, blocks: SyntaxBlock[]): number[] | null {
  if (blocks.length !== doc.childCount) return null;
  const starts = blocks.map((block) => block.position?.start.offset ?? -1);
  return starts.every((start, index) => start >= 0 && (index === 0 || start > starts[index - 1])) ? starts : null;
}

function differenceMap(shown: ProseNode, whole: ProseNode): StepMap {
  const start = shown.content.findDiffStart(whole.content);
  if (start === null) return StepMap.empty;
  return new StepMap([start, shown.content.size - start, whole.content.size - start]);
}
