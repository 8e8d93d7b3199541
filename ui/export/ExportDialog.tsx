export type ExportFormat = 'pdf' | 'html';

export interface ExportDialogProps {
  open: boolean;
  onClose: () => void;
  filePath: string | null;
  onSuccess: (savedPath: string, format: ExportFormat) => void;
  onError: (text: string) => void;
}

// Renders nothing for now: the export dialog arrives with its own work.
export function ExportDialog(_props: ExportDialogProps) {
  return null;
}
