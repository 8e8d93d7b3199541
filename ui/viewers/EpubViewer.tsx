import { ChevronLeft, ChevronRight, Menu } from 'lucide-react';
import { useEffect, useState } from 'react';
import { errorText } from '../lib/errorText';
import { invoke } from '../lib/invoke';
import { cleanChapterHtml } from './sanitizeHtml';
import { ToolButton } from './ToolButton';

export { sanitizeHtml } from './sanitizeHtml';

// The answers of "read_epub_info" and "read_epub_chapters".
export interface EpubInfo {
  title: string;
  author: string;
  language: string;
  chapter_count: number;
}

export interface EpubChapter {
  index: number;
  title: string;
  content: string;
}

export interface EpubViewerProps {
  filePath: string;
}

export function EpubViewer({ filePath }: EpubViewerProps) {
  const [chapters, setChapters] = useState<EpubChapter[]>([]);
  const [info, setInfo] = useState<EpubInfo | null>(null);
  const [position, setPosition] = useState(0);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [tocShown, setTocShown] = useState(true);

  useEffect(() => {
    if (!filePath) return;
    let stale = false;
    setLoading(true);
    setError(null);
    Promise.all([invoke<EpubInfo>('read_epub_info', { path: filePath }), invoke<EpubChapter[]>('read_epub_chapters', { path: filePath })])
      .then(([bookInfo, bookChapters]) => {
        if (stale) return;
        setInfo(bookInfo);
        setChapters(bookChapters);
        setPosition(0);
      })
      .catch((reason: unknown) => {
        if (!stale) setError(errorText(reason, 'Failed to load EPUB') || 'Failed to load EPUB');
      })
      .finally(() => {
        if (!stale) setLoading(false);
      });
    return () => {
      stale = true;
    };
  }, [filePath]);

  if (loading) {
    return (
      <div className="flex h-full items-center justify-center gap-2 text-sm text-muted-foreground" data-testid="epub-loading">
        <div className="h-4 w-4 animate-spin rounded-full border-2 border-primary border-t-transparent" />
        Loading EPUB...
      </div>
    );
  }
  if (error !== null) {
    return (
      <div className="flex h-full items-center justify-center text-destructive" data-testid="epub-error">
        Error: {error}
      </div>
    );
  }

  const current = chapters[position];
  return (
    <div className="flex h-full" data-testid="epub-viewer">
      {tocShown && (
        <div className="w-64 shrink-0 overflow-y-auto border-r border-border" data-testid="epub-toc">
          <div className="border-b border-border p-3">
            <div className="truncate font-medium" data-testid="epub-book-title">
              {info?.title || 'EPUB'}
            </div>
            {info?.author ? <div className="text-xs text-muted-foreground">{info.author}</div> : null}
          </div>
          {chapters.map((chapter, i) => (
            <button
              key={chapter.index}
              type="button"
              data-testid="epub-toc-entry"
              aria-current={i === position ? 'true' : undefined}
              className={`block w-full truncate px-3 py-1.5 text-left text-sm hover:bg-accent ${i === position ? 'text-primary' : ''}`}
              onClick={() => setPosition(i)}
            >
              {chapter.title}
            </button>
          ))}
        </div>
      )}
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="flex items-center gap-2 border-b border-border px-3 py-1.5 text-sm">
          <ToolButton testId="epub-toggle-toc" title="Toggle TOC" onClick={() => setTocShown((shown) => !shown)}>
            <Menu className="h-4 w-4" />
          </ToolButton>
          <ToolButton testId="epub-prev" disabled={position <= 0} onClick={() => setPosition((p) => Math.max(0, p - 1))}>
            <ChevronLeft className="h-4 w-4" />
          </ToolButton>
          <span className="min-w-0 flex-1 truncate text-center" data-testid="epub-chapter-title">
            {current?.title ?? ''}
          </span>
          <ToolButton
            testId="epub-next"
            disabled={position >= chapters.length - 1}
            onClick={() => setPosition((p) => Math.min(chapters.length - 1, p + 1))}
          >
            <ChevronRight className="h-4 w-4" />
          </ToolButton>
          <span data-testid="epub-counter">
            {position + 1}/{chapters.length}
          </span>
        </div>
        {/* A chapter's own layout stays inside this pane, as in the preview: the
            pane contains what the chapter positions (fixed included), clips
            what it paints and stacks it in a context of its own, so nothing
            of a book can cover the program's controls. */}
        <div className="flex-1 overflow-y-auto p-8 isolate [contain:layout_paint]" data-testid="epub-pane">
          <div
            className="mx-auto max-w-3xl"
            data-testid="epub-content"
            // A book is untrusted HTML: it only ever arrives here cleaned.
            dangerouslySetInnerHTML={{ __html: cleanChapterHtml(current?.content ?? '') }}
          />
        </div>
      </div>
    </div>
  );
}
