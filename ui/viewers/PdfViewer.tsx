export interface PdfViewerProps {
  filePath: string;
}

// Renders nothing for now: the PDF view arrives with its own work.
export function PdfViewer(_props: PdfViewerProps) {
  return null;
}
