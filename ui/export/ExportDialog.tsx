import { FileCode, FileImage, Loader2, X, type LucideIcon } from 'lucide-react';
import { useRef, useState } from 'react';
import { saveBeforeReading } from '../editor/document/documentState';
import { useTranslation, type TextKey } from '../i18n';
import { invoke } from '../lib/invoke';
import { mergeClassNames } from '../lib/mergeClassNames';
import { useModalLayer } from '../kit/modalLayer';
import { useToastStore } from '../kit/toastStore';
import { useAppStore } from '../store/useAppStore';
import { exportDefaultPath, failureMessage, withPageEnding } from './exportPaths';

export type ExportFormat = 'pdf' | 'html';

export interface ExportDialogProps {
  open: boolean;
  onClose: () => void;
  filePath: string | null;
  onSuccess: (savedPath: string, format: ExportFormat) => void;
  onError: (text: string) => void;
}

interface FormatChoice {
  key: ExportFormat;
  label: string;
  extension: string;
  descriptionKey: TextKey;
  Icon: LucideIcon;
}

export const exportFormats: readonly FormatChoice[] = [
  { key: 'pdf', label: 'PDF', extension: 'html', descriptionKey: 'exportPdfBrowserHint', Icon: FileImage },
  { key: 'html', label: 'HTML', extension: 'html', descriptionKey: 'exportHtmlDesc', Icon: FileCode },
];

// "PDF" saves the print page and hands it to the default application,
// whose print dialog the page opens by itself; "HTML" saves the page alone.
async function runExport(format: ExportFormat, filePath: string, savedPath: string): Promise<void> {
  if (format === 'pdf') {
    const page = await invoke<string>('export_print_html', { filePath });
    await invoke('save_export', { path: savedPath, content: page });
    await invoke('open_file', { path: savedPath });
  } else {
    const page = await invoke<string>('export_html', { filePath });
    await invoke('save_export', { path: savedPath, content: page });
  }
}

export function ExportDialog({ open, onClose, filePath, onSuccess, onError }: ExportDialogProps) {
  const { t } = useTranslation();
  const [selected, setSelected] = useState<ExportFormat | null>(null);
  const [exporting, setExporting] = useState<ExportFormat | null>(null);
  const panelRef = useRef<HTMLDivElement>(null);
  const shown = open && Boolean(filePath);
  useModalLayer(shown, panelRef);

  if (!shown || !filePath) return null;

  const reportFailure = (message: string) => {
    const text = `${t('exportFailedMsg')}: ${message}`;
    useToastStore.getState().showToast('error', text);
    onError(text);
  };

  const startExport = async () => {
    const format = exportFormats.find((choice) => choice.key === selected);
    if (!format) return;
    // An untitled document has no file yet; a file of the same name in the
    // working folder is another document.
    if (filePath in useAppStore.getState().unsavedFiles) {
      reportFailure(t('exportSaveFirst'));
      return;
    }
    let chosen: string | null;
    try {
      chosen = await invoke<string | null>('plugin:dialog|save', {
        options: {
          defaultPath: exportDefaultPath(filePath, format.extension),
          filters: [{ name: format.label, extensions: [format.extension] }],
        },
      });
    } catch {
      return;
    }
    if (!chosen) return;
    const savedPath = withPageEnding(chosen);
    setExporting(format.key);
    try {
      // The commands read the file: an edit not on disk yet is saved first,
      // or nothing is exported, so the page never holds older text.
      if (!(await saveBeforeReading(filePath))) {
        reportFailure(t('exportEditsNotSaved'));
        return;
      }
      await runExport(format.key, filePath, savedPath);
      useToastStore.getState().showToast('success', t('exportSuccess'));
      onSuccess(savedPath, format.key);
      onClose();
    } catch (reason) {
      reportFailure(failureMessage(reason));
    } finally {
      setExporting(null);
    }
  };

  const busy = exporting !== null;
  return (
    <div data-testid="export-dialog" className="fixed inset-0 z-[100] flex items-center justify-center bg-black/50" onClick={onClose}>
      <div
        ref={panelRef}
        tabIndex={-1}
        role="dialog"
        aria-modal="true"
        aria-label={t('exportDialogTitle')}
        className="w-[420px] max-w-[92vw] p-6 flex flex-col gap-4 outline-none bg-background text-foreground border border-border rounded-lg shadow-2xl"
        onClick={(event) => event.stopPropagation()}
      >
        <div className="flex items-center justify-between">
          <h2 className="text-lg font-semibold">{t('exportDialogTitle')}</h2>
          <button type="button" aria-label={t('close')} className="p-1 rounded-md hover:bg-accent" onClick={onClose}>
            <X size={18} />
          </button>
        </div>
        <p className="text-sm text-muted-foreground">
          {t('exportSourceFile')} <span className="font-mono break-all">{filePath}</span>
        </p>
        <div className="flex flex-col gap-2">
          {exportFormats.map(({ key, label, descriptionKey, Icon }) => (
            <button
              key={key}
              type="button"
              data-testid={`export-format-${key}`}
              disabled={busy}
              aria-pressed={selected === key}
              className={mergeClassNames(
                'w-full flex items-center gap-3 p-3 rounded-md border border-border text-left hover:bg-accent disabled:opacity-60',
                selected === key && 'border-primary bg-accent',
              )}
              onClick={() => setSelected(selected === key ? null : key)}
            >
              <Icon size={22} className="shrink-0 text-primary" />
              <span className="flex-1 flex flex-col">
                <span className="font-medium">{label}</span>
                <span className="text-xs text-muted-foreground">{t(descriptionKey)}</span>
              </span>
              {exporting === key && (
                <span className="flex items-center gap-1 text-xs text-muted-foreground">
                  <Loader2 size={14} className="animate-spin" />
                  {t('exportingProgress')}
                </span>
              )}
            </button>
          ))}
        </div>
        {selected && (
          <button
            type="button"
            data-testid="export-confirm-btn"
            disabled={busy}
            className="w-full py-2 rounded-md bg-primary text-primary-foreground font-medium disabled:opacity-60"
            onClick={() => void startExport()}
          >
            {busy ? t('exportingProgress') : t('exportStart')}
          </button>
        )}
      </div>
    </div>
  );
}
