import { Suspense } from 'react';
import type { ExportFormat } from '../export/ExportDialog';
import { useTranslation } from '../i18n';
import { useAppStore } from '../store/useAppStore';
import { ErrorBoundary } from './ErrorBoundary';
import { useFirstPaintDone } from './firstPaint';
import { CommandPalette, ExportDialog, QuickOpen, TemplateManagerDialog, ToastContainer } from './lazyViews';
import { useToastStore } from '../kit/toastStore';
import type { OverlayFlags } from './useOverlayFlags';

// The five overlays share one loading boundary: none of them is mounted, and
// neither the palette's nor quick open's shortcut works, until all five
// modules have loaded. They start loading once the first frame is painted,
// as none of them shows on it. Each positions itself over the window. A
// load or render that fails costs only the overlays (the error log keeps
// it): the shell around them stays, with its listeners, such as the one
// that opens a later start's file. A load fails when the page's own
// window.close() stops the loads in flight, and the user may still keep
// the window.
export function OverlayLayer({ flags }: { flags: OverlayFlags }) {
  const painted = useFirstPaintDone();
  const { t } = useTranslation();
  const activeFile = useAppStore((state) => state.activeFile);
  const showToast = useToastStore((state) => state.showToast);

  // These replace any toast the dialog showed itself.
  const onExportSuccess = (savedPath: string, format: ExportFormat) =>
    showToast('success', `${t('exportSuccess')}: ${format.toUpperCase()}: ${savedPath}`);
  const onExportError = (text: string) => showToast('error', text);

  if (!painted) return null;
  return (
    <ErrorBoundary fallback={null}>
      <Suspense fallback={null}>
        <CommandPalette />
        <QuickOpen />
        <ExportDialog
          open={flags.exportOpen}
          onClose={flags.closeExport}
          filePath={activeFile}
          onSuccess={onExportSuccess}
          onError={onExportError}
        />
        <TemplateManagerDialog isOpen={flags.templatesOpen} onClose={flags.closeTemplates} />
        <ToastContainer />
      </Suspense>
    </ErrorBoundary>
  );
}
