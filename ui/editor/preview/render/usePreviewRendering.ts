import { drawDiagrams } from './diagramPass';
import { typesetMath } from './mathPass';
import { usePreviewPasses } from './usePreviewPasses';

// Diagrams drawn after their code blocks in the preview inside `area`.
export function useMermaid(area: HTMLElement | null): void {
  usePreviewPasses(area, drawDiagrams, false);
}

// Formulas typeset in the preview inside `area`.
export function useKatex(area: HTMLElement | null): void {
  usePreviewPasses(area, typesetMath, true);
}
