import type { Mermaid } from 'mermaid';

type Katex = typeof import('katex').default;

// One load per page, shared by every caller while it runs; a load that
// failed stays failed.
function once<T>(load: () => Promise<T>): () => Promise<T> {
  let pending: Promise<T> | null = null;
  return () => (pending ??= load());
}

// Mermaid at its strict level: labels are sanitised and diagrams carry no
// script or click handlers. A failed drawing throws without leaving its own
// error picture in the page.
export const loadMermaid = once(async (): Promise<Mermaid> => {
  const mermaid = (await import('mermaid')).default;
  mermaid.initialize({
    startOnLoad: false,
    theme: 'default',
    securityLevel: 'strict',
    fontFamily: 'sans-serif',
    suppressErrorRendering: true,
  });
  return mermaid;
});

// KaTeX with its style sheet, whose fonts are the interface's own files.
export const loadKatex = once(async (): Promise<Katex> => {
  const katex = (await import('katex')).default;
  await import('katex/dist/katex.min.css');
  return katex;
});
