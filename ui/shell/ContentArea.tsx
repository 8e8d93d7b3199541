import { Suspense } from 'react';
import { EditorHost } from '../editor/EditorHost';
import { useAppStore } from '../store/useAppStore';
import { contentViewFor } from './contentView';
import { ErrorBoundary } from './ErrorBoundary';
import { EpubViewer, PdfViewer } from './lazyViews';
import { PanelPlaceholder } from './PanelPlaceholder';

function ActiveView({ activeFile }: { activeFile: string | null }) {
  const view = contentViewFor(activeFile);
  if (activeFile === null || view === 'editor') return <EditorHost />;
  return view === 'epub' ? <EpubViewer filePath={activeFile} /> : <PdfViewer filePath={activeFile} />;
}

// The view of the active document between the tab bar and the status bar.
export function ContentArea() {
  const activeFile = useAppStore((state) => state.activeFile);
  return (
    <div className="flex-1 overflow-hidden">
      <ErrorBoundary>
        <Suspense fallback={<PanelPlaceholder />}>
          <ActiveView activeFile={activeFile} />
        </Suspense>
      </ErrorBoundary>
    </div>
  );
}
