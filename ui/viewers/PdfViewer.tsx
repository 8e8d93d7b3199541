import { ChevronLeft, ChevronRight, RotateCcw, ZoomIn, ZoomOut } from 'lucide-react';
import { GlobalWorkerOptions, getDocument, type PDFDocumentLoadingTask, type PDFDocumentProxy, type RenderTask } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { useEffect, useRef, useState } from 'react';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { clampPage, defaultScale, fitToWidth, zoomIn, zoomOut } from './pdfView';
import { ToolButton } from './ToolButton';

// The worker is a module among the interface's own files, served like every
// other one; so are the data files it needs for CJK text, the standard fonts
// and JPEG 2000/JBIG2 images, which the build copies under /pdfjs/.
GlobalWorkerOptions.workerSrc = new URL(workerUrl, import.meta.url).href;
// Resolved against the page: Vite would take a `new URL` of a template and
// import.meta.url for an asset pattern of its own.
const dataUrl = (folder: string) => new URL(`/pdfjs/${folder}/`, document.baseURI).href;
const documentOptions = {
  cMapUrl: dataUrl('cmaps'),
  cMapPacked: true,
  standardFontDataUrl: dataUrl('standard_fonts'),
  wasmUrl: dataUrl('wasm'),
  iccUrl: dataUrl('iccs'),
  // The page's policy forbids eval; pdf.js would only probe for it.
  isEvalSupported: false,
};

export interface PdfViewerProps {
  filePath: string;
}

export function PdfViewer({ filePath }: PdfViewerProps) {
  const [pdf, setPdf] = useState<PDFDocumentProxy | null>(null);
  const [page, setPage] = useState(1);
  const [pageCount, setPageCount] = useState(0);
  const [scale, setScale] = useState(defaultScale);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const scrollRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!filePath) return;
    let stale = false;
    let loadingTask: PDFDocumentLoadingTask | null = null;
    setLoading(true);
    setError(null);
    // Marks the benchmarks read: from here to the first page drawn.
    performance.clearMarks('pdf-page-drawn');
    performance.clearMarks('pdf-open');
    performance.mark('pdf-open');
    (async () => {
      try {
        const buffer = await invoke<ArrayBuffer>('read_file_binary', { path: filePath });
        if (stale) return;
        loadingTask = getDocument({ ...documentOptions, data: new Uint8Array(buffer) });
        const opened = await loadingTask.promise;
        if (stale) return;
        setPdf(opened);
        setPageCount(opened.numPages);
        setPage(1);
      } catch (reason) {
        if (!stale) setError(errorText(reason, 'Failed to load PDF') || 'Failed to load PDF');
      } finally {
        if (!stale) setLoading(false);
      }
    })();
    return () => {
      stale = true;
      // The worker keeps a document's parsed data until it is destroyed.
      void loadingTask?.destroy();
    };
  }, [filePath]);

  useEffect(() => {
    const canvas = canvasRef.current;
    const scrollArea = scrollRef.current;
    if (!pdf || !canvas || !scrollArea) return;
    let stale = false;
    let task: RenderTask | null = null;
    (async () => {
      const pdfPage = await pdf.getPage(page);
      const context = canvas.getContext('2d');
      if (stale || !context) return;
      const viewport = pdfPage.getViewport({ scale });
      canvas.width = viewport.width;
      canvas.height = viewport.height;
      const shown = fitToWidth(canvas.width, canvas.height, scrollArea.clientWidth);
      canvas.style.width = `${shown.width}px`;
      canvas.style.height = `${shown.height}px`;
      delete canvas.dataset.rendered;
      task = pdfPage.render({ canvasContext: context, viewport, canvas: null });
      await task.promise;
      // What the canvas holds now, for whoever checks it matches the toolbar.
      if (stale) return;
      canvas.dataset.rendered = `${page}@${scale}`;
      if (performance.getEntriesByName('pdf-page-drawn').length === 0) performance.mark('pdf-page-drawn');
    })().catch(() => {
      // A cancelled or failed draw leaves the canvas as it is.
    });
    // A quick page or zoom change stops this draw before the next one starts
    // on the same canvas, so the page shown is always the one asked for.
    return () => {
      stale = true;
      task?.cancel();
    };
  }, [pdf, page, scale]);

  if (loading) {
    return (
      <div className="flex h-full items-center justify-center gap-2 text-sm text-muted-foreground" data-testid="pdf-loading">
        <div className="h-4 w-4 animate-spin rounded-full border-2 border-primary border-t-transparent" />
        Loading PDF...
      </div>
    );
  }
  if (error !== null) {
    return (
      <div className="flex h-full items-center justify-center text-destructive" data-testid="pdf-error">
        Error: {error}
      </div>
    );
  }
  return (
    <div className="flex h-full flex-col" data-testid="pdf-viewer">
      <div className="flex items-center gap-2 border-b border-border px-3 py-1.5 text-sm">
        <ToolButton testId="pdf-prev" disabled={page <= 1} onClick={() => setPage((p) => clampPage(p - 1, pageCount))}>
          <ChevronLeft className="h-4 w-4" />
        </ToolButton>
        <span data-testid="pdf-page-label">
          {page} / {pageCount}
        </span>
        <ToolButton testId="pdf-next" disabled={page >= pageCount} onClick={() => setPage((p) => clampPage(p + 1, pageCount))}>
          <ChevronRight className="h-4 w-4" />
        </ToolButton>
        <div className="mx-1 h-5 w-px bg-border" />
        <ToolButton testId="pdf-zoom-out" onClick={() => setScale(zoomOut)}>
          <ZoomOut className="h-4 w-4" />
        </ToolButton>
        <span data-testid="pdf-zoom-label">{Math.round(scale * 100)}%</span>
        <ToolButton testId="pdf-zoom-in" onClick={() => setScale(zoomIn)}>
          <ZoomIn className="h-4 w-4" />
        </ToolButton>
        <ToolButton
          testId="pdf-reset"
          title="Reset"
          onClick={() => {
            setScale(defaultScale);
            setPage(1);
          }}
        >
          <RotateCcw className="h-4 w-4" />
        </ToolButton>
      </div>
      <div ref={scrollRef} className="flex flex-1 justify-center overflow-auto bg-muted/30 p-4">
        <canvas ref={canvasRef} className="shadow-lg" data-testid="pdf-canvas" />
      </div>
    </div>
  );
}
